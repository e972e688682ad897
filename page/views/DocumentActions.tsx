// "Format" and "Clear" at the head of a document editor.
import { WandSparkles, X } from 'lucide-react';
import { Button } from '../components/Button';
import type { DocumentFormat } from './documentKinds';
import type { DocumentEditor } from './useDocumentEditor';

export interface DocumentActionsProps {
  editor: DocumentEditor;
  format: DocumentFormat;
}

export function DocumentActions({ editor, format }: DocumentActionsProps) {
  return (
    <>
      <Button
        variant="subtle"
        disabled={editor.content.trim() === ''}
        onClick={() => editor.handleFormat(format)}
      >
        <WandSparkles className="size-3.5" aria-hidden />
        Format
      </Button>
      <Button
        variant="subtle"
        disabled={editor.content === '' && editor.fileName === null}
        onClick={editor.handleClear}
      >
        <X className="size-3.5" aria-hidden />
        Clear
      </Button>
    </>
  );
}
