// The right-hand side of a view that sends a document: the document's editor and the response,
// each under its own tab.
import { FileUp, WandSparkles, X } from 'lucide-react';
import { Button } from '../components/Button';
import { CodeEditor } from '../components/CodeEditor';
import type { RequestRunner } from '../requests/useRequestRunner';
import { DocumentTabs } from './DocumentTabs';
import { FieldCaption } from './FieldCaption';
import type { FieldLabel } from './fieldKinds';
import { RunnerResponse } from './ResourceView';
import type { DocumentEditor, DocumentLanguage, EditorTab } from './useDocumentEditor';

export const EDITOR_FILE_ACCEPT = '.json,.xml,application/json,application/xml,text/xml';

export interface DocumentEditorPaneProps {
  editor: DocumentEditor;
  /** Names the document's tab and heads its card. */
  label: FieldLabel;
  language: DocumentLanguage;
  placeholder: string;
  runner: RequestRunner;
}

const CARD =
  'flex min-h-0 flex-1 flex-col gap-3 rounded-xl border border-gray-200 bg-white p-6 shadow-sm ' +
  'dark:border-gray-800 dark:bg-gray-950';

export function DocumentEditorPane({
  editor,
  label,
  language,
  placeholder,
  runner,
}: DocumentEditorPaneProps) {
  const tabs: { id: EditorTab; label: string }[] = [
    { id: 'document', label: label.text },
    { id: 'response', label: 'Response' },
  ];
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-4">
      <DocumentTabs tabs={tabs} current={editor.tab} onChange={editor.setTab} />
      {editor.tab === 'response' ? (
        <RunnerResponse runner={runner} />
      ) : (
        <section className={CARD}>
          <div className="flex items-center justify-between gap-3">
            <h2 className="min-w-0 text-sm font-semibold text-gray-900 dark:text-gray-100">
              <FieldCaption label={label} />
            </h2>
            <div className="flex shrink-0 gap-2">
              <Button
                variant="subtle"
                disabled={editor.content.trim() === ''}
                onClick={() => editor.handleFormat(language)}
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
            </div>
          </div>
          <CodeEditor
            className="min-h-0 flex-1"
            value={editor.content}
            onChange={editor.handleContentChange}
            language={language}
            placeholder={placeholder}
          />
          <div className="flex min-w-0 items-center gap-3">
            <input
              ref={editor.fileInputRef}
              type="file"
              accept={EDITOR_FILE_ACCEPT}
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
        </section>
      )}
    </div>
  );
}
