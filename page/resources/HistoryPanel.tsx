// The result area of a revision-history view: the response as it came, or its versions as a
// table whose rows lead on to the versioned object and its versions.
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { DataTable } from '../components/DataTable';
import type { RowRecord } from '../components/displayList';
import { ResponsePanel } from '../components/ResponsePanel';
import type { ExecutorState } from '../requests/requestExecutor';
import {
  parseRevisionHistory,
  REVISION_HISTORY_COLUMNS,
  revisionRowCells,
  revisionRowFromRecord,
} from './revisionHistory';
import {
  openRevisionRow,
  revisionHistoryMenu,
  type RevisionHistoryActions,
} from './revisionHistoryMenu';

export type HistoryPanelTab = 'response' | 'history';

export interface HistoryPanelProps {
  /** The view's request state (its runner). */
  runner: Pick<
    ExecutorState,
    'status' | 'response' | 'responseLanguage' | 'responseValue' | 'diagnostics'
  >;
  /** Read when a row is used, so the ids are those in the fields at that moment. */
  actions: RevisionHistoryActions;
}

const TABS: { id: HistoryPanelTab; label: string }[] = [
  { id: 'response', label: 'Response' },
  { id: 'history', label: 'History' },
];

const CARD =
  'flex h-full min-h-0 flex-col overflow-hidden rounded-xl border border-gray-200 bg-white p-6 ' +
  'shadow-sm dark:border-gray-800 dark:bg-gray-950';

function TabToggle({
  current,
  onChange,
}: {
  current: HistoryPanelTab;
  onChange: (tab: HistoryPanelTab) => void;
}) {
  return (
    <div className="inline-flex shrink-0 self-start overflow-hidden rounded-lg border border-gray-200 text-sm font-medium dark:border-gray-700">
      {TABS.map((tab) => (
        <button
          key={tab.id}
          type="button"
          aria-pressed={current === tab.id}
          className={
            current === tab.id
              ? 'cursor-pointer bg-blue-600 px-4 py-1.5 text-white'
              : 'cursor-pointer bg-white px-4 py-1.5 text-gray-600 hover:bg-gray-100 dark:bg-gray-800 dark:text-gray-300 dark:hover:bg-gray-700'
          }
          onClick={() => onChange(tab.id)}
        >
          {tab.label}
        </button>
      ))}
    </div>
  );
}

export function HistoryPanel({ runner, actions }: HistoryPanelProps) {
  const [tab, setTab] = useState<HistoryPanelTab>('response');
  const { response, responseLanguage, responseValue } = runner;

  // Worked out again only for a new response text or language, never on a mere re-display.
  const rows = useMemo(
    () => parseRevisionHistory(response, responseLanguage, responseValue),
    [response, responseLanguage, responseValue],
  );
  const tableRows = useMemo(() => rows?.map(revisionRowCells) ?? [], [rows]);

  // The table keeps its callbacks across typing; they read the actions of the latest render.
  const latestActions = useRef(actions);
  useLayoutEffect(() => {
    latestActions.current = actions;
  });
  const rowMenu = useCallback(
    (record: RowRecord) =>
      revisionHistoryMenu(revisionRowFromRecord(record), latestActions.current),
    [],
  );
  const rowDoubleClick = useCallback(
    (record: RowRecord) => openRevisionRow(revisionRowFromRecord(record), latestActions.current),
    [],
  );

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-4">
      <TabToggle current={tab} onChange={setTab} />
      {tab === 'response' ? (
        <ResponsePanel
          status={runner.status}
          diagnostics={runner.diagnostics}
          response={response}
          responseLanguage={responseLanguage}
          responseValue={responseValue}
        />
      ) : (
        <section className={CARD}>
          <h2 className="text-lg font-semibold text-gray-900 dark:text-gray-100">History</h2>
          {rows ? (
            <DataTable
              columns={REVISION_HISTORY_COLUMNS}
              rows={tableRows}
              getRowContextMenu={rowMenu}
              onRowDoubleClick={rowDoubleClick}
            />
          ) : (
            <div className="mt-4 flex min-h-0 flex-1 items-center justify-center rounded-lg bg-gray-50 text-sm text-gray-500 dark:bg-gray-900">
              No response yet.
            </div>
          )}
        </section>
      )}
    </div>
  );
}
