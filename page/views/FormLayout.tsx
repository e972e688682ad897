// The common shape of a view with a form: the collapsible form panel at the left (fields, submit
// button with its busy label, one error line and the history's note) and the result area at the
// right.
import { useEffect, useRef, type ReactNode } from 'react';
import { Button } from '../components/Button';
import { CopyToast } from '../components/CopyToast';
import { ErrorLine } from '../components/ErrorLine';
import { FilterPanel } from '../components/FilterPanel';
import { HistoryNote } from '../components/HistoryNote';
import { ResponseArea, type ResponseOptions } from '../components/ResponseArea';
import type { FieldDefs } from './fieldKinds';
import { FormFields } from './FormFields';
import type { SubmitLabels } from './submitLabels';
import { scrollIntoBox, useResultIntoView } from '../components/useResultIntoView';
import type { ViewForm } from './useViewForm';

export interface FormLayoutProps<F extends FieldDefs> {
  form: ViewForm<F>;
  labels: SubmitLabels;
  /** Shown above the fields, e.g. a heading. */
  intro?: ReactNode;
  /** Replaces the fields as their description gives them, for forms with controls between fields. */
  fields?: ReactNode;
  /** Shown under the submit button, above the error line, e.g. a second button. */
  actions?: ReactNode;
  /** Shown at the foot of the form panel, under the error line. */
  panelFoot?: ReactNode;
  /** Options of the response panel in the result area. */
  response?: ResponseOptions;
  /** The label of the view's last copy while its notice shows (`useCopyToast`). */
  copiedLabel?: string | null;
  /** The result area; the response panel of the form's runner when absent. */
  children?: ReactNode;
  /** Something the view finished besides its request (a loaded document): revealed like a result. */
  revealOn?: unknown;
  /**
   * Where the form stands above the result, its fields stand two to a row in a denser form, so
   * that an editor under it shows at once; one to a row otherwise.
   */
  dense?: boolean;
}

// Two columns where the result still has room beside the form, its column widening with the
// view; in a narrower view the form stands above the result. In a wide view the column has room
// for a whole EHR id in a field: 36 characters, none wider than a digit (1ch), and 6rem for the
// field's paddings, clear button and borders and the panel's.
const FORM_COLUMN =
  'w-full max-w-sm @2xl:min-h-0 @2xl:w-72 @2xl:overflow-y-auto @5xl:w-full ' +
  '@5xl:max-w-[calc(36ch+6rem)]';
// Under the form, the result fits the window together with the form's action row, so that a
// finished request shows its outcome (the status and ten lines) and the next action at once.
const RESULT_AREA =
  'flex h-[max(20rem,calc(100vh-12rem))] min-w-0 shrink-0 flex-col ' +
  '@2xl:h-auto @2xl:min-h-0 @2xl:flex-1 @2xl:shrink';

// The denser form above the result, for the narrow view only: the panel as wide as the view, less
// room around it, the fields two to a row (no more, so an id keeps room to be read) with their
// boxes in line at the foot of each row, and the action row across the grid under them. A
// control's own error line (`ControlWithError`) takes the whole width under the control's row,
// and the next field fills the place beside the control. The panel's hide button keeps a margin
// of its own at the right, so no caption runs under it.
const DENSE_ROW = '@max-2xl:mt-2 @max-2xl:gap-3';
const DENSE_PANEL = '@max-2xl:max-w-none @max-2xl:p-4 @max-2xl:pr-12';
const DENSE_FORM =
  '@max-2xl:grid @max-2xl:grid-flow-row-dense @max-2xl:grid-cols-2 @max-2xl:items-end ' +
  '@max-2xl:gap-3 @max-2xl:[&_label]:gap-1 @max-2xl:[&_input]:py-1.5 @max-2xl:[&_select]:py-1.5 ' +
  '@max-2xl:[&>[data-control-with-error]]:contents';
const DENSE_ACTIONS = '@max-2xl:col-span-full';
// Beside the result the form scrolls in its own column; its submit button stays at the column's
// foot, over the fields scrolled under it, so it shows whatever the window's height. Its ground
// hides what passes under it down to the panel's lower edge; the error line and the history's
// note under it are drawn over that ground, and each brings itself into the column's view.
const STICKY_SUBMIT =
  '@2xl:sticky @2xl:-bottom-6 @2xl:-mb-6 @2xl:-mt-4 @2xl:bg-white @2xl:pt-4 @2xl:pb-6 ' +
  '@2xl:dark:bg-gray-950';
const UNDER_SUBMIT = '@2xl:relative';

const classes = (...names: (string | false | undefined)[]) => names.filter(Boolean).join(' ');

export function FormLayout<F extends FieldDefs>({
  form,
  labels,
  intro,
  fields,
  actions,
  panelFoot,
  response,
  copiedLabel,
  children,
  revealOn,
  dense,
}: FormLayoutProps<F>) {
  const { runner } = form;
  // A note of the history's stands under the action row: the row, and so the note, stay in view.
  const { result, actions: actionRow } = useResultIntoView<HTMLDivElement, HTMLDivElement>(
    [runner.diagnostics, revealOn],
    runner.historyLine !== null,
  );
  const errorLine = useRef<HTMLParagraphElement>(null);
  const historyNote = useRef<HTMLParagraphElement>(null);
  useEffect(() => {
    // Only the form's own column scrolls for them (beside the result); the main area is the
    // finished request's to scroll. The note stands under the error line.
    for (const line of [errorLine.current, historyNote.current]) {
      const column = line?.closest('form')?.parentElement;
      if (line && column) scrollIntoBox(column, line);
    }
  }, [runner.errorLine, runner.historyLine]);
  return (
    <div className="@container flex min-h-0 flex-1 flex-col">
      <div
        className={classes(
          'mt-4 flex flex-1 flex-col gap-4 @2xl:min-h-0 @2xl:flex-row @2xl:gap-6',
          dense && DENSE_ROW,
        )}
      >
        <FilterPanel className={classes(FORM_COLUMN, dense && DENSE_PANEL)}>
          {intro}
          <form
            className={classes('flex flex-col gap-4', dense && DENSE_FORM)}
            onSubmit={form.onSubmit}
          >
            {fields ?? <FormFields form={form} />}
            {/* The submit button and the view's next action; the error line under them. */}
            <div
              ref={actionRow}
              className={classes('flex flex-col gap-4', STICKY_SUBMIT, dense && DENSE_ACTIONS)}
            >
              <Button type="submit" disabled={runner.loading}>
                {runner.loading ? labels.busy : labels.idle}
              </Button>
              {actions}
            </div>
            <ErrorLine
              ref={errorLine}
              message={runner.errorLine}
              className={classes(UNDER_SUBMIT, dense && DENSE_ACTIONS)}
            />
            <HistoryNote
              ref={historyNote}
              line={runner.historyLine}
              className={classes(UNDER_SUBMIT, dense && DENSE_ACTIONS)}
            />
          </form>
          {panelFoot && <div className="mt-auto pt-6">{panelFoot}</div>}
        </FilterPanel>
        {/* A definite height in either layout: the viewers draw only the rows that fit. */}
        <div ref={result} className={RESULT_AREA}>
          {children ?? <ResponseArea state={runner} options={response} />}
        </div>
      </div>
      <CopyToast label={copiedLabel} />
    </div>
  );
}
