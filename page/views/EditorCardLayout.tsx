// A view whose form is its editor: a card with the editor's heading, "Format" and "Clear", the
// view's toolbar and the submit button in one row, the editor with a side panel beside it and
// the error line and the history's note; under the card, the result tabs.
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { Button } from '../components/Button';
import { CodeEditor } from '../components/CodeEditor';
import { ErrorLine } from '../components/ErrorLine';
import { HistoryNote } from '../components/HistoryNote';
import type { ResponseOptions } from '../components/ResponseArea';
import { DocumentActions } from './DocumentActions';
import type { DocumentFormat } from './documentKinds';
import type { FieldDefs } from './fieldKinds';
import { ResultTabs } from './FormTabsLayout';
import { RESPONSE_TAB } from './resultTabs';
import type { SubmitLabels } from './submitLabels';
import type { TabDef } from './TabStrip';
import type { DocumentForm } from './useDocumentForm';
import { useResultIntoView } from '../components/useResultIntoView';

export interface EditorCardLayoutProps<F extends FieldDefs> {
  form: DocumentForm<F>;
  labels: SubmitLabels;
  submitIcon?: LucideIcon;
  /** Heads the card. */
  title: string;
  placeholder: string;
  format: DocumentFormat;
  /** Between "Clear" and the submit button, after a divider. */
  toolbar?: ReactNode;
  /** At the editor's right, as high as the editor. */
  side?: ReactNode;
  /** In order; the one with the id `RESPONSE_TAB` shows the response panel. */
  tabs: readonly TabDef[];
  response?: ResponseOptions;
  /** What the current tab shows when it is not the response's. */
  children?: ReactNode;
}

const CARD =
  'flex shrink-0 flex-col gap-3 rounded-xl border border-gray-200 bg-white p-4 shadow-sm ' +
  'dark:border-gray-800 dark:bg-gray-950';

export function EditorCardLayout<F extends FieldDefs>({
  form,
  labels,
  submitIcon: SubmitIcon,
  title,
  placeholder,
  format,
  toolbar,
  side,
  tabs,
  response,
  children,
}: EditorCardLayoutProps<F>) {
  const { runner, editor } = form;
  // The card's error line says what went wrong (with no reply, the result shows nothing of it):
  // a failed run keeps it in view, the result under it as far as the window goes.
  const { result, actions } = useResultIntoView<HTMLDivElement, HTMLParagraphElement>(
    [runner.diagnostics],
    !!runner.errorLine,
  );
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-4">
      <form className={CARD} onSubmit={form.onSubmit}>
        <div className="flex flex-wrap items-center justify-between gap-2">
          <h2 className="text-base font-semibold text-gray-900 dark:text-gray-100">{title}</h2>
          <div className="flex items-center gap-2">
            <DocumentActions editor={editor} format={format} />
            {toolbar && (
              <>
                <div className="h-5 w-px bg-gray-200 dark:bg-gray-700" aria-hidden />
                {toolbar}
              </>
            )}
            <Button type="submit" size="sm" disabled={runner.loading}>
              {SubmitIcon && <SubmitIcon className="size-3.5" aria-hidden />}
              {runner.loading ? labels.busy : labels.idle}
            </Button>
          </div>
        </div>
        <div className="flex h-48 min-h-0">
          <CodeEditor
            value={editor.content}
            onChange={editor.handleContentChange}
            language={format.language}
            placeholder={placeholder}
            className="min-w-0 flex-1"
          />
          {side}
        </div>
        <ErrorLine ref={actions} message={runner.errorLine} />
        <HistoryNote line={runner.historyLine} />
      </form>
      <div ref={result} className="flex min-h-[30rem] flex-1 flex-col">
        <ResultTabs
          tabs={tabs}
          current={form.tab ?? tabs[0]?.id ?? RESPONSE_TAB}
          onChange={form.setTab}
          state={runner}
          response={response}
        >
          {children}
        </ResultTabs>
      </div>
    </div>
  );
}
