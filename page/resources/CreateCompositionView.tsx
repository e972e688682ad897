import { DOCUMENT_TABS } from '../views/documentKinds';
import { CREATE_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { CompositionEditorPane } from './CompositionEditorPane';
import { compositionFormatField, templateIdField } from './compositionFormat';
import { checkCreateComposition, createCompositionRequest } from './compositionRequests';
import { ehrIdField } from './resourceFields';
import { useCompositionEditor } from './useCompositionEditor';

const FIELDS = {
  ehrId: ehrIdField(),
  templateId: templateIdField(),
  format: compositionFormatField('JSON'),
};

export function CreateCompositionView() {
  const form = useViewForm({
    fields: FIELDS,
    tabs: DOCUMENT_TABS,
    checks: [(values) => checkCreateComposition(values, composition.editor.content)],
    request: (values) => createCompositionRequest(values, composition.editor.content),
  });
  const composition = useCompositionEditor({
    format: form.values.format,
    setFormError: form.runner.setFormError,
  });
  return (
    <CompositionEditorPane
      form={form}
      labels={CREATE_LABELS}
      composition={composition}
      placeholder="Paste the composition here, or choose a file below"
    />
  );
}
