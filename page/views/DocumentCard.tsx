// The editor's tab of a view that sends a document: the card with "Format" and "Clear", the
// code editor, and "Choose file..." with the name of the file loaded.
import { FileUp, WandSparkles, X } from 'lucide-react';
import { Button } from '../components/Button';
import { CodeEditor } from '../components/CodeEditor';
import type { DocumentFormat, DocumentKind } from './documentKinds';
import { FieldCaption } from './FieldCaption';
import { ResultCard } from './ResultCard';
import type { DocumentEditor } from './useDocumentEditor';

export interface DocumentCardProps {
  editor: DocumentEditor;
  kind: DocumentKind;
  /** The format the document is in now; it may follow a field of the form. */
  format: DocumentFormat;
}

export function DocumentCard({ editor, kind, format }: DocumentCardProps) {
  const actions = (
    <>
      <Button
        variant="subtle"
        disabled={editor.content.trim() === ''}
        onClick={() => editor.handleFormat(format)}
      >
        <WandSparkles className="size-3.5" />
        Format
      </Button>
      <Button
        variant="subtle"
        disabled={editor.content === '' && editor.fileName === null}
        onClick={editor.handleClear}
      >
        <X className="size-3.5" />
        Clear
      </Button>
    </>
  );
  return (
    <ResultCard title={<FieldCaption label={kind.cardLabel} />} actions={actions}>
      <CodeEditor
        className="min-h-48 flex-1"
        value={editor.content}
        onChange={editor.handleContentChange}
        language={format.language}
        placeholder={kind.placeholder}
      />
      <div className="flex min-w-0 items-center gap-3">
        <input
          ref={editor.fileInputRef}
          type="file"
          accept={kind.fileTypes}
          className="hidden"
          data-testid="editor-file-input"
          onChange={(event) => void editor.handleFileChange(event)}
        />
        <Button
          variant="secondary"
          className="shrink-0"
          onClick={() => editor.fileInputRef.current?.click()}
        >
          <FileUp className="size-4" />
          Choose file...
        </Button>
        {editor.fileName !== null && (
          <span
            className="min-w-0 truncate text-sm text-gray-500 dark:text-gray-400"
            title={editor.fileName}
          >
            Loaded {editor.fileName}
          </span>
        )}
      </div>
    </ResultCard>
  );
}
