// The editor's tab of a view that sends a document: the card with "Format" and "Clear", the
// code editor, and "Choose file..." with the name of the file loaded.
import { CodeEditor } from '../components/CodeEditor';
import { DocumentActions } from './DocumentActions';
import type { DocumentFormat, DocumentKind } from './documentKinds';
import { FieldCaption } from './FieldCaption';
import { FileChooser } from './FileChooser';
import { ResultCard } from './ResultCard';
import type { DocumentEditor } from './useDocumentEditor';

export interface DocumentCardProps {
  editor: DocumentEditor;
  kind: DocumentKind;
  /** The format the document is in now; it may follow a field of the form. */
  format: DocumentFormat;
}

// Under the denser form of a narrow view the card keeps less room around the editor.
const NARROW_CARD = '@max-2xl:gap-2 @max-2xl:p-4';

export function DocumentCard({ editor, kind, format }: DocumentCardProps) {
  return (
    <ResultCard
      className={NARROW_CARD}
      title={<FieldCaption label={kind.cardLabel} />}
      actions={<DocumentActions editor={editor} format={format} />}
    >
      <CodeEditor
        className="min-h-48 flex-1"
        value={editor.content}
        onChange={editor.handleContentChange}
        language={format.language}
        placeholder={kind.placeholder}
      />
      <FileChooser editor={editor} fileTypes={kind.fileTypes} />
    </ResultCard>
  );
}
