import { apiPath } from '../requests/apiPath';
import { useRequestRunner } from '../requests/useRequestRunner';
import { createEhrRequest } from './createEhrRequest';
import {
  CREATE_EHR_STATUS_NOTE,
  CREATE_EHR_STATUS_PLACEHOLDER,
  EhrStatusEditor,
} from './EhrStatusEditor';
import { ehrStatusFormatField } from './ehrStatusFormat';
import { ehrIdField } from './fieldKinds';
import { CREATE_LABELS, ResourceView } from './ResourceView';
import { useDocumentEditor } from './useDocumentEditor';
import { useResourceForm } from './useResourceForm';

const FIELDS = { ehrId: ehrIdField(), format: ehrStatusFormatField() };

export function CreateEhrWithIdView() {
  const runner = useRequestRunner();
  const editor = useDocumentEditor(runner.setFormError);
  const form = useResourceForm({
    fields: FIELDS,
    runner,
    request: ({ ehrId, format }) =>
      createEhrRequest('PUT', apiPath`/ehr/${ehrId.trim()}`, format, editor.content),
    onRun: (sent) => {
      if (sent) editor.setTab('response');
    },
  });
  return (
    <ResourceView form={form} labels={CREATE_LABELS}>
      <EhrStatusEditor
        editor={editor}
        format={form.values.format}
        runner={runner}
        placeholder={CREATE_EHR_STATUS_PLACEHOLDER}
        note={CREATE_EHR_STATUS_NOTE}
      />
    </ResourceView>
  );
}
