import {
  DOCUMENT_TAB,
  DOCUMENT_TABS,
  JSON_XML_FILE_TYPES,
  type DocumentKind,
} from '../views/documentKinds';
import { DocumentLayout } from '../views/DocumentLayout';
import { UPDATE_LABELS } from '../views/submitLabels';
import { useDocumentEditor } from '../views/useDocumentEditor';
import { refuse, useViewForm } from '../views/useViewForm';
import { ehrStatusDocumentFormat, ehrStatusFormatField } from './ehrStatusFormat';
import { ehrIdField, versionUidField } from './resourceFields';
import { updateEhrStatusRequest } from './updateEhrStatusRequest';

export const MISSING_EHR_STATUS_UID_MESSAGE = 'EHR_STATUS Uid (If-Match) is required.';
export const MISSING_EHR_STATUS_MESSAGE =
  'Paste the new EHR_STATUS or choose a file before submitting.';

const UPDATE_EHR_STATUS_DOCUMENT: DocumentKind = {
  tabLabel: 'EHR_STATUS',
  cardLabel: { text: 'EHR_STATUS' },
  placeholder: 'Paste the new EHR_STATUS here, or choose a file below',
  fileTypes: JSON_XML_FILE_TYPES,
};

const FIELDS = {
  ehrId: ehrIdField(),
  ehrStatusUid: versionUidField('EHR_STATUS Uid', '(If-Match)'),
  format: ehrStatusFormatField(),
};

export function UpdateEhrStatusView() {
  const form = useViewForm({
    fields: FIELDS,
    tabs: DOCUMENT_TABS,
    checks: [
      // An empty If-Match may be taken as no condition and overwrite a newer version unseen.
      ({ ehrStatusUid }) =>
        ehrStatusUid.trim() === '' ? refuse(MISSING_EHR_STATUS_UID_MESSAGE) : null,
      () =>
        editor.content.trim() === '' ? refuse(MISSING_EHR_STATUS_MESSAGE, DOCUMENT_TAB) : null,
    ],
    request: ({ ehrId, ehrStatusUid, format }) =>
      updateEhrStatusRequest(ehrId, ehrStatusUid, format, editor.content),
  });
  const editor = useDocumentEditor(form.runner.setFormError);
  return (
    <DocumentLayout
      form={form}
      labels={UPDATE_LABELS}
      editor={editor}
      kind={UPDATE_EHR_STATUS_DOCUMENT}
      format={ehrStatusDocumentFormat(form.values.format)}
    />
  );
}
