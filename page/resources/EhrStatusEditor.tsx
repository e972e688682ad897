import type { RequestRunner } from '../requests/useRequestRunner';
import { DocumentEditorPane } from './DocumentEditorPane';
import { ehrStatusLanguage } from './ehrStatusFormat';
import type { DocumentEditor } from './useDocumentEditor';

export const CREATE_EHR_STATUS_NOTE = '(optional — leave empty for a default EHR_STATUS)';
export const CREATE_EHR_STATUS_PLACEHOLDER =
  'Paste an EHR_STATUS here, or choose a file below — leave empty to create the EHR with a default EHR_STATUS';

export interface EhrStatusEditorProps {
  editor: DocumentEditor;
  /** "JSON" or "XML", as the view's format field holds it. */
  format: string;
  runner: RequestRunner;
  placeholder: string;
  /** Shown after "EHR_STATUS" in the card's head line. */
  note?: string;
}

export function EhrStatusEditor({
  editor,
  format,
  runner,
  placeholder,
  note,
}: EhrStatusEditorProps) {
  return (
    <DocumentEditorPane
      editor={editor}
      label={{ text: 'EHR_STATUS', note }}
      language={ehrStatusLanguage(format)}
      placeholder={placeholder}
      runner={runner}
    />
  );
}
