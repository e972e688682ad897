import { DOCUMENT_TABS } from '../views/documentKinds';
import { CREATE_LABELS } from '../views/submitLabels';
import { useDocumentForm } from '../views/useDocumentForm';
import { CompositionEditorPane } from './CompositionEditorPane';
import { compositionFormatField, templateIdField } from './compositionFormat';
import { checkCreateComposition, createCompositionRequest } from './compositionRequests';
import { ehrIdField } from './resourceFields';

const FIELDS = {
  ehrId: ehrIdField(),
  templateId: templateIdField(),
  format: compositionFormatField('JSON'),
};

export function CreateCompositionView() {
  const form = useDocumentForm({
    fields: FIELDS,
    tabs: DOCUMENT_TABS,
    checks: [checkCreateComposition],
    request: createCompositionRequest,
  });
  return (
    <CompositionEditorPane
      form={form}
      labels={CREATE_LABELS}
      placeholder="Paste the composition here, or choose a file below"
    />
  );
}
