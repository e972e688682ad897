// The EHR_STATUS editor: a document editor told its labels, placeholder and file kinds.
import { JSON_XML_FILE_TYPES, type DocumentKind } from '../views/documentKinds';

export const CREATE_EHR_STATUS_NOTE = '(optional — leave empty for a default EHR_STATUS)';
export const CREATE_EHR_STATUS_PLACEHOLDER =
  'Paste an EHR_STATUS here, or choose a file below — leave empty to create the EHR with a default EHR_STATUS';

/** The editor of the two create views; an update view gives its own placeholder and no note. */
export const CREATE_EHR_STATUS_DOCUMENT: DocumentKind = {
  tabLabel: 'EHR_STATUS',
  cardLabel: { text: 'EHR_STATUS', note: CREATE_EHR_STATUS_NOTE },
  placeholder: CREATE_EHR_STATUS_PLACEHOLDER,
  fileTypes: JSON_XML_FILE_TYPES,
};
