// The result area of a revision-history view: the response as it came, or its versions as a
// table whose rows lead on to the versioned object and its versions.
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { DataTable } from '../components/DataTable';
import type { RowRecord } from '../components/displayList';
import { ResponseArea, type ResponseState } from '../components/ResponseArea';
import { SegmentedToggle, type SegmentedOption } from '../components/SegmentedToggle';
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
  runner: ResponseState;
  /** Read when a row is used, so the ids are those in the fields at that moment. */
  actions: RevisionHistoryActions;
}

const TABS: readonly SegmentedOption<HistoryPanelTab>[] = [
  { value: 'response', label: 'Response' },
  { value: 'history', label: 'History' },
];

const CARD =
  'flex h-full min-h-0 flex-col overflow-hidden rounded-xl border border-gray-200 bg-white p-6 ' +
  'shadow-sm dark:border-gray-800 dark:bg-gray-950';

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
      <div className="self-start">
        <SegmentedToggle options={TABS} value={tab} onChange={setTab} label="Result" />
      </div>
      {tab === 'response' ? (
        <ResponseArea state={runner} />
      ) : (
        <section className={CARD}>
          <h2 className="text-lg font-semibold text-gray-900 dark:text-gray-100">History</h2>
          {rows ? (
            <DataTable
              label="Revision history"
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
