import {
  DOCUMENT_TAB,
  DOCUMENT_TABS,
  JSON_XML_FILE_TYPES,
  type DocumentKind,
} from '../views/documentKinds';
import { DocumentLayout } from '../views/DocumentLayout';
import { UPDATE_LABELS } from '../views/submitLabels';
import { useDocumentForm } from '../views/useDocumentForm';
import { refuse } from '../views/useViewForm';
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
  const form = useDocumentForm({
    fields: FIELDS,
    tabs: DOCUMENT_TABS,
    checks: [
      // An empty If-Match may be taken as no condition and overwrite a newer version unseen.
      ({ ehrStatusUid }) =>
        ehrStatusUid.trim() === '' ? refuse(MISSING_EHR_STATUS_UID_MESSAGE) : null,
      (_, status) =>
        status.trim() === '' ? refuse(MISSING_EHR_STATUS_MESSAGE, DOCUMENT_TAB) : null,
    ],
    request: ({ ehrId, ehrStatusUid, format }, status) =>
      updateEhrStatusRequest(ehrId, ehrStatusUid, format, status),
  });
  return (
    <DocumentLayout
      form={form}
      labels={UPDATE_LABELS}
      kind={UPDATE_EHR_STATUS_DOCUMENT}
      format={ehrStatusDocumentFormat(form.values.format)}
    />
  );
}
