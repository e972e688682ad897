import { useRequestRunner } from '../requests/useRequestRunner';
import { EhrStatusEditor } from './EhrStatusEditor';
import { ehrStatusFormatField } from './ehrStatusFormat';
import { ehrIdField, versionUidField } from './fieldKinds';
import { ResourceView, UPDATE_LABELS } from './ResourceView';
import { updateEhrStatusRequest } from './updateEhrStatusRequest';
import { useDocumentEditor } from './useDocumentEditor';
import { refuse, useResourceForm } from './useResourceForm';

export const MISSING_EHR_STATUS_UID_MESSAGE = 'EHR_STATUS Uid (If-Match) is required.';
export const MISSING_EHR_STATUS_MESSAGE =
  'Paste the new EHR_STATUS or choose a file before submitting.';
export const UPDATE_EHR_STATUS_PLACEHOLDER =
  'Paste the new EHR_STATUS here, or choose a file below';

const FIELDS = {
  ehrId: ehrIdField(),
  ehrStatusUid: versionUidField('EHR_STATUS Uid', '(If-Match)'),
  format: ehrStatusFormatField(),
};

export function UpdateEhrStatusView() {
  const runner = useRequestRunner();
  const editor = useDocumentEditor(runner.setFormError);
  const form = useResourceForm({
    fields: FIELDS,
    runner,
    request: ({ ehrId, ehrStatusUid, format }) => {
      // An empty If-Match may be taken as no condition and overwrite a newer version unseen.
      if (ehrStatusUid.trim() === '') return refuse(MISSING_EHR_STATUS_UID_MESSAGE);
      if (editor.content.trim() === '') {
        editor.setTab('document');
        return refuse(MISSING_EHR_STATUS_MESSAGE);
      }
      return updateEhrStatusRequest(ehrId, ehrStatusUid, format, editor.content);
    },
    onRun: (sent) => {
      if (sent) editor.setTab('response');
    },
  });
  return (
    <ResourceView form={form} labels={UPDATE_LABELS}>
      <EhrStatusEditor
        editor={editor}
        format={form.values.format}
        runner={runner}
        placeholder={UPDATE_EHR_STATUS_PLACEHOLDER}
      />
    </ResourceView>
  );
}
