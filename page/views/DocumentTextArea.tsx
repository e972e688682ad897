// A document typed into the form itself: a plain text area under its label, and "Choose file..."
// under it. For a document the server takes as it is written, with nothing to format.
import type { DocumentKind } from './documentKinds';
import { FieldCaption } from './FieldCaption';
import { FileChooser } from './FileChooser';
import type { DocumentEditor } from './useDocumentEditor';

export interface DocumentTextAreaProps {
  editor: DocumentEditor;
  kind: Pick<DocumentKind, 'cardLabel' | 'placeholder' | 'fileTypes'>;
}

const TEXT_AREA =
  'min-h-48 w-full flex-1 resize-none rounded-lg border border-gray-300 bg-white px-3 py-2 ' +
  'font-mono text-sm text-gray-900 shadow-sm outline-none focus:border-blue-500 ' +
  'dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100';

export function DocumentTextArea({ editor, kind }: DocumentTextAreaProps) {
  return (
    <>
      <label className="flex min-h-0 flex-1 flex-col gap-1.5">
        <span className="text-sm font-medium text-gray-700 dark:text-gray-300">
          <FieldCaption label={kind.cardLabel} />
        </span>
        <textarea
          required
          spellCheck={false}
          className={TEXT_AREA}
          value={editor.content}
          placeholder={kind.placeholder}
          onChange={(event) => editor.handleContentChange(event.target.value)}
        />
      </label>
      <FileChooser editor={editor} fileTypes={kind.fileTypes} />
    </>
  );
}
