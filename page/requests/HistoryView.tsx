import { Play, Trash2 } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { Button } from '../components/Button';
import { DiagnosticsPanel } from '../components/DiagnosticsPanel';
import { ErrorLine } from '../components/ErrorLine';
import { HistoryNote } from '../components/HistoryNote';
import { methodBadgeClasses } from '../components/methodBadges';
import { ResponseArea } from '../components/ResponseArea';
import { TextCutAtStart } from '../components/TextCutAtStart';
import { scrollIntoBox, useResultIntoView } from '../components/useResultIntoView';
import type { HistoryEntry } from './historyStore';
import { displayPath } from './replay';
import { useRequestHistory } from './useRequestHistory';

function statusText(status: number | null): { text: string; ok: boolean } {
  if (status === null) return { text: 'Error', ok: false };
  return { text: String(status), ok: status >= 200 && status <= 299 };
}

function localMoment(requestedAt: string): string {
  const date = new Date(requestedAt);
  return Number.isNaN(date.getTime()) ? requestedAt : date.toLocaleString();
}

interface HistoryRowProps {
  entry: HistoryEntry;
  selected: boolean;
  onSelect: () => void;
}

function HistoryRow({ entry, selected, onSelect }: HistoryRowProps) {
  const status = statusText(entry.status);
  return (
    <button
      type="button"
      onClick={onSelect}
      aria-pressed={selected}
      title={entry.url}
      className={`block w-full cursor-pointer px-3 py-2 text-left transition-colors focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-blue-500 ${
        selected ? 'bg-blue-50 dark:bg-blue-500/10' : 'hover:bg-gray-50 dark:hover:bg-gray-900'
      }`}
    >
      <span className="flex items-center gap-2">
        <span className={`shrink-0 ${methodBadgeClasses(entry.method)}`}>{entry.method}</span>
        {/* Requests to one resource differ at the path's end: a long path is cut at its start. */}
        <TextCutAtStart
          text={displayPath(entry.url)}
          className="flex-1 font-mono text-xs text-gray-800 dark:text-gray-200"
        />
      </span>
      <span className="mt-1 flex gap-3 text-xs text-gray-500 dark:text-gray-400">
        <span
          className={`font-semibold ${
            status.ok ? 'text-emerald-600 dark:text-emerald-400' : 'text-red-600 dark:text-red-400'
          }`}
        >
          {status.text}
        </span>
        <span>{localMoment(entry.requestedAt)}</span>
        {/* A stored entry may have lost its duration. */}
        {Number.isFinite(entry.durationMs) && <span>{entry.durationMs} ms</span>}
      </span>
    </button>
  );
}

export function RequestHistoryView() {
  const history = useRequestHistory();
  const { entries, selected, executor } = history;
  const count = entries.length;
  // A finished replay shows its outcome under the Replay button, and its entry, now selected,
  // in the list.
  const { result, actions } = useResultIntoView<HTMLDivElement, HTMLDivElement>([history.replays]);
  const list = useRef<HTMLUListElement>(null);
  useEffect(() => {
    const row = list.current?.querySelector<HTMLElement>('[aria-pressed="true"]');
    if (list.current && row) scrollIntoBox(list.current, row);
  }, [history.replays]);

  return (
    // Side by side where both columns fit, the list above the details in a narrow window.
    <div className="@container flex min-h-0 flex-1 flex-col">
      <div className="flex flex-col gap-6 @3xl:min-h-0 @3xl:flex-1 @3xl:flex-row">
        {/* Wide where there is room: an EHR id, the last segment of many paths, fits whole
            beside the method. */}
        <section className="flex max-h-72 shrink-0 flex-col overflow-hidden @3xl:max-h-none @3xl:w-80 @5xl:w-96 rounded-xl border border-gray-200 bg-white shadow-sm dark:border-gray-700 dark:bg-gray-950">
          <header className="flex items-center justify-between border-b border-gray-200 px-3 py-2.5 dark:border-gray-700">
            <span className="text-sm font-medium text-gray-700 dark:text-gray-300">
              {count} {count === 1 ? 'request' : 'requests'}
            </span>
            <Button variant="subtle" disabled={count === 0} onClick={history.clear}>
              Clear
            </Button>
          </header>
          <ErrorLine message={history.historyError} className="px-3 py-2" />
          {count === 0 ? (
            <p className="p-4 text-sm text-gray-500 dark:text-gray-400">
              No requests yet — history fills in as you use the app.
            </p>
          ) : (
            <ul
              ref={list}
              className="min-h-0 flex-1 divide-y divide-gray-100 overflow-y-auto dark:divide-gray-800"
            >
              {entries.map((entry) => (
                <li key={entry.id}>
                  <HistoryRow
                    entry={entry}
                    selected={entry.id === selected?.id}
                    onSelect={() => history.select(entry.id)}
                  />
                </li>
              ))}
            </ul>
          )}
        </section>

        <div className="flex min-w-0 flex-1 flex-col gap-4 @3xl:min-h-0 @3xl:overflow-y-auto">
          {!selected ? (
            // Said of the list where it stands: at the left beside this column, else above it.
            <p className="text-sm text-gray-500 dark:text-gray-400">
              <span className="@3xl:hidden">
                Select a request in the list to view its details and replay it.
              </span>
              <span className="hidden @3xl:inline">
                Select a request on the left to view its details and replay it.
              </span>
            </p>
          ) : (
            <>
              <section className="rounded-xl border border-gray-200 bg-white p-5 shadow-sm dark:border-gray-700 dark:bg-gray-950">
                <div ref={actions} className="flex items-center gap-3">
                  <h2 className="flex-1 text-base font-semibold text-gray-900 dark:text-gray-100">
                    Request
                  </h2>
                  <Button disabled={history.replaying} onClick={() => void history.replay()}>
                    <Play className="size-4" aria-hidden="true" />
                    {history.replaying ? 'Replaying...' : 'Replay'}
                  </Button>
                  <Button
                    variant="secondary"
                    aria-label="Delete entry"
                    title="Delete entry"
                    onClick={history.deleteSelected}
                  >
                    <Trash2 className="size-4" aria-hidden="true" />
                  </Button>
                </div>
                <ErrorLine message={history.replayError} className="mt-3" />
                <DiagnosticsPanel diagnostics={selected} />
              </section>
              <div ref={result} className="flex flex-col @3xl:min-h-[20rem] @3xl:flex-1">
                {/* Over the replay's outcome, which a finished replay brings into view even
                    when the entry's request above runs long. */}
                <HistoryNote line={history.historyLine} className="mb-3" />
                <ResponseArea state={executor} options={{ showDiagnostics: false }} />
              </div>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
