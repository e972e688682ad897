// Where every view shows the outcome of its last request: status, diagnostics and the body,
// as highlighted text or as a table with filter, CSV export and download.
import { useMemo, useRef, useState } from 'react';
import { Check, Download, FileDown, X } from 'lucide-react';
import { saveTextAs } from './bridge';
import { CodeViewer } from './CodeViewer';
import type { ContextMenuItem } from './ContextMenu';
import { buildCsv } from './csv';
import { DataTable } from './DataTable';
import { DiagnosticsPanel } from './DiagnosticsPanel';
import type { RowRecord } from './displayList';
import { downloadText } from './download';
import { IndentedJsonViewer } from './IndentedJsonViewer';
import { KeptResponseNotice } from './KeptResponseNotice';
import { shownResponseText } from './responseText';
import { ResponseViewToggle, type ResponseViewMode } from './ResponseViewToggle';
import {
  applyColumnOptions,
  extractTabularData,
  makeRowFilter,
  tabularFromValue,
  type ColumnFormatters,
} from './tabular';
import type { CodeLanguage, KeptResponse, RequestDiagnostics } from './types';
import { sameList, sameMembers, useContentStable } from './useContentStable';
import { useBoxHeight } from './useBoxHeight';
import { useTimedFlag } from './useTimedFlag';

export type { ResponseViewMode } from './ResponseViewToggle';

export interface ResponsePanelProps {
  status: number | null;
  response: string | null;
  responseLanguage: CodeLanguage;
  /**
   * The JSON value read from `response`, when the caller has it: the text is then not read again,
   * and the value is what the code viewer and the download indent.
   */
  responseValue?: unknown;
  /** A body too large to show, kept by the host: offered for saving instead of shown. */
  keptBody?: KeptResponse;
  diagnostics?: RequestDiagnostics | null;
  showDiagnostics?: boolean;
  durationMs?: number;
  downloadFileName?: string;
  getRowContextMenu?: (row: RowRecord) => ContextMenuItem[];
  onRowDoubleClick?: (row: RowRecord) => void;
  filterColumn?: string;
  filterPlaceholder?: string;
  hideColumns?: readonly string[];
  columnFormatters?: ColumnFormatters;
  groupColumn?: string;
  groupSortColumn?: string;
  enableCsvExport?: boolean;
  csvFileName?: string;
}

const NOTICE_MS = 2500;
const ACTION_BUTTON =
  'inline-flex items-center gap-1.5 rounded-md border border-gray-200 bg-white px-2 py-1 text-xs font-medium text-gray-700 hover:bg-gray-100 dark:border-gray-700 dark:bg-gray-800 dark:text-gray-200 dark:hover:bg-gray-700';

// A large request body must not take the reply's place: the block keeps to a part of the card
// and scrolls by itself, its whole text still readable there.
const BOUNDED_DIAGNOSTICS = 'max-h-[35%] shrink-0 overflow-y-auto';
// Opened by the user in a short card: the block may take most of it.
const OPENED_DIAGNOSTICS = 'max-h-[65%] shrink-0 overflow-y-auto';
// A card shorter than this (rem) is short: with the whole block, fewer than ten lines of the
// reply would show. It folds the block to one line and keeps less space inside its border.
const SHORT_CARD_REM = 31;

function remPixels(): number {
  return parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
}

function StatusPill({ status }: { status: number }) {
  const ok = status >= 200 && status <= 299;
  const colours = ok
    ? 'bg-green-100 text-green-800 dark:bg-green-900/30 dark:text-green-300'
    : 'bg-red-100 text-red-800 dark:bg-red-900/30 dark:text-red-300';
  return (
    <span
      data-testid="status-pill"
      className={`rounded-full px-3 py-0.5 text-lg font-semibold ${colours}`}
    >
      {status}
    </span>
  );
}

export function ResponsePanel({
  status,
  response,
  responseLanguage,
  responseValue,
  keptBody,
  diagnostics,
  showDiagnostics = true,
  durationMs,
  downloadFileName,
  getRowContextMenu,
  onRowDoubleClick,
  filterColumn,
  filterPlaceholder,
  hideColumns,
  columnFormatters,
  groupColumn,
  groupSortColumn,
  enableCsvExport = false,
  csvFileName = 'aql-results.csv',
}: ResponsePanelProps) {
  const [mode, setMode] = useState<ResponseViewMode>('table');
  const [filterText, setFilterText] = useState('');
  const [shownResponse, setShownResponse] = useState(response);
  const [downloaded, markDownloaded] = useTimedFlag(NOTICE_MS);
  const [exported, markExported] = useTimedFlag(NOTICE_MS);
  const card = useRef<HTMLElement>(null);
  const cardHeight = useBoxHeight(card);
  const short = cardHeight > 0 && cardHeight < SHORT_CARD_REM * remPixels();
  // The record the user opened; each new request's block starts folded again.
  const [openedFor, setOpenedFor] = useState<RequestDiagnostics | null>(null);

  // A different response text starts again in the table with no filter; the same text changes nothing.
  if (shownResponse !== response) {
    setShownResponse(response);
    setMode('table');
    setFilterText('');
  }

  // Options handed in as new objects of the same content must not rebuild the table.
  const hidden = useContentStable(hideColumns, sameList);
  const formatters = useContentStable(columnFormatters, sameMembers);

  const tabular = useMemo(
    () =>
      responseValue !== undefined && response && responseLanguage === 'json'
        ? tabularFromValue(responseValue)
        : extractTabularData(response, responseLanguage),
    [response, responseLanguage, responseValue],
  );
  const visible = useMemo(
    () => (tabular ? applyColumnOptions(tabular, hidden, formatters) : null),
    [tabular, hidden, formatters],
  );
  const rowFilter = useMemo(
    () => (visible ? makeRowFilter(visible, filterColumn) : null),
    [visible, filterColumn],
  );
  const shownRows = useMemo(() => {
    if (!visible || !rowFilter) return [];
    const passed = rowFilter.rows(filterText);
    // Any edit of the filter hands the table a new list, which takes it back to its top.
    return passed === visible.rows && filterText !== '' ? [...passed] : passed;
  }, [visible, rowFilter, filterText]);

  const canDownload = status === 200 && !!response && !!downloadFileName;
  const canExport =
    enableCsvExport && status === 200 && visible !== null && visible.rows.length > 0;
  const showFilter = filterColumn !== undefined && tabular !== null && mode === 'table';

  const downloadResponse = () => {
    if (!response || !downloadFileName) return;
    downloadText(
      shownResponseText(response, responseLanguage, responseValue),
      downloadFileName,
      responseLanguage,
    );
    markDownloaded();
  };
  const exportTableAsCsv = () => {
    if (!visible) return;
    saveTextAs({
      defaultFileName: csvFileName,
      content: buildCsv(visible.columnLabels, shownRows),
      filterName: 'CSV',
      extensions: ['csv'],
    }).then(
      (saved) => {
        if (saved) markExported();
      },
      () => undefined,
    );
  };

  // Without a reply the block is the outcome (the failure and its hint): it shows whole, and the
  // card grows to hold it.
  const noReply = showDiagnostics && status === null && !!diagnostics?.errorMessage;
  const diagnosticsBlock = (shown: RequestDiagnostics) => {
    if (noReply) return <DiagnosticsPanel diagnostics={shown} />;
    if (!short) return <DiagnosticsPanel diagnostics={shown} className={BOUNDED_DIAGNOSTICS} />;
    const open = openedFor === shown;
    return (
      <DiagnosticsPanel
        diagnostics={shown}
        className={open ? OPENED_DIAGNOSTICS : 'shrink-0'}
        fold={{ open, onToggle: () => setOpenedFor(open ? null : shown) }}
      />
    );
  };

  let body;
  if (keptBody) {
    body = (
      <KeptResponseNotice key={keptBody.id} kept={keptBody} downloadFileName={downloadFileName} />
    );
  } else if (!response) {
    body = (
      <div className="mt-4 flex min-h-0 flex-1 items-center justify-center overflow-hidden rounded-lg bg-gray-50 text-sm text-gray-500 dark:bg-gray-900">
        {status === null ? 'No response yet.' : 'The reply had no body.'}
      </div>
    );
  } else if (visible && mode === 'table') {
    body = (
      <DataTable
        label="Response rows"
        columns={visible.columnLabels}
        rows={shownRows}
        getRowContextMenu={getRowContextMenu}
        onRowDoubleClick={onRowDoubleClick}
        groupColumn={groupColumn}
        groupSortColumn={groupSortColumn}
      />
    );
  } else if (tabular?.aql && mode === 'aql') {
    body = <CodeViewer content={tabular.aql} language="aql" label="AQL query" />;
  } else if (responseLanguage === 'json' && responseValue !== undefined) {
    body = <IndentedJsonViewer value={responseValue} label="Response body" />;
  } else {
    body = <CodeViewer content={response} language={responseLanguage} label="Response body" />;
  }

  return (
    <section
      ref={card}
      className={`flex flex-col overflow-hidden rounded-xl border border-gray-200 bg-white shadow-sm dark:border-gray-800 dark:bg-gray-950 ${noReply ? 'grow shrink-0' : 'h-full min-h-0'} ${short ? 'p-4' : 'p-6'}`}
    >
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex flex-wrap items-center gap-3">
          <h2 className="text-lg font-semibold text-gray-900 dark:text-gray-100">Response</h2>
          {durationMs !== undefined && (
            <span className="text-sm text-gray-500">
              (Elapsed time : {durationMs.toLocaleString()} ms)
            </span>
          )}
          {showFilter && (
            <div className="relative">
              <input
                type="text"
                value={filterText}
                placeholder={filterPlaceholder ?? `Filter by ${filterColumn}`}
                onChange={(event) => setFilterText(event.target.value)}
                onFocus={() => rowFilter?.prepare()}
                className="w-56 rounded-md border border-gray-300 bg-white py-1 pl-2 pr-7 text-sm outline-none focus:border-blue-500 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100"
              />
              {filterText !== '' && (
                <button
                  type="button"
                  aria-label="Clear filter"
                  className="absolute right-1.5 top-1/2 -translate-y-1/2 text-gray-400 hover:text-gray-600"
                  onClick={() => setFilterText('')}
                >
                  <X size={14} />
                </button>
              )}
            </div>
          )}
        </div>
        <div className="flex flex-wrap items-center gap-3">
          {tabular && (
            <ResponseViewToggle view={mode} onChange={setMode} hasAql={tabular.aql !== null} />
          )}
          {canDownload && (
            <button type="button" className={ACTION_BUTTON} onClick={downloadResponse}>
              {downloaded ? <Check size={14} className="text-green-600" /> : <Download size={14} />}
              {downloaded ? 'Downloaded' : 'Download'}
            </button>
          )}
          {canExport && (
            <button type="button" className={ACTION_BUTTON} onClick={exportTableAsCsv}>
              {exported ? <Check size={14} className="text-green-600" /> : <FileDown size={14} />}
              {exported ? 'Exported' : 'Export CSV'}
            </button>
          )}
          {status !== null && <StatusPill status={status} />}
        </div>
      </div>
      {showDiagnostics && diagnostics && diagnosticsBlock(diagnostics)}
      {body}
    </section>
  );
}
