// The shape of a list view: a toolbar ending in "Refresh", one error line and the history's note,
// the response panel's table, and the notice of the view's last copy.
import type { ReactNode } from 'react';
import { Button } from '../components/Button';
import { CopyToast } from '../components/CopyToast';
import { ErrorLine } from '../components/ErrorLine';
import { HistoryNote } from '../components/HistoryNote';
import { ResponseArea, type ResponseOptions } from '../components/ResponseArea';
import type { FieldDefs } from './fieldKinds';
import { REFRESH_LABELS } from './submitLabels';
import type { ViewForm } from './useViewForm';

export interface ListLayoutProps<F extends FieldDefs> {
  /** Sends the list request; "Refresh" submits it again. */
  form: ViewForm<F>;
  /** The view's own buttons, before "Refresh". */
  toolbar?: ReactNode;
  /** Options of the response panel; its diagnostics are left out unless these ask for them. */
  response?: ResponseOptions;
  /** The label of the view's last copy while its notice shows (`useCopyToast`). */
  copiedLabel?: string | null;
}

export function ListLayout<F extends FieldDefs>({
  form,
  toolbar,
  response,
  copiedLabel,
}: ListLayoutProps<F>) {
  const { runner } = form;
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex shrink-0 flex-wrap items-center justify-end gap-2">
        {toolbar}
        <Button disabled={runner.loading} onClick={() => form.submit()}>
          {runner.loading ? REFRESH_LABELS.busy : REFRESH_LABELS.idle}
        </Button>
      </div>
      <ErrorLine message={runner.errorLine} className="mt-2" />
      <HistoryNote line={runner.historyLine} className="mt-2" />
      {/* A definite height: the table draws only the rows that fit. */}
      <div className="mt-4 flex min-h-[20rem] min-w-0 flex-1 flex-col">
        <ResponseArea state={runner} options={{ showDiagnostics: false, ...response }} />
      </div>
      <CopyToast label={copiedLabel} />
    </div>
  );
}
