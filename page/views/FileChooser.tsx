// "Choose file..." with its hidden file input, and the name of the file loaded into the editor.
import { FileUp } from 'lucide-react';
import { Button } from '../components/Button';
import type { DocumentEditor } from './useDocumentEditor';

export interface FileChooserProps {
  editor: DocumentEditor;
  /** What the chooser offers, as its `accept` list. */
  fileTypes: string;
}

export function FileChooser({ editor, fileTypes }: FileChooserProps) {
  return (
    <div className="flex min-w-0 items-center gap-3">
      <input
        ref={editor.fileInputRef}
        type="file"
        accept={fileTypes}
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
  );
}
