// The Request History view's state: the stored list, the selected entry and this view's replays.
import { useState } from 'react';
import { failureMessage } from '../components/bridge';
import { getEffectiveSettings } from './connectionStore';
import type { HistoryLine } from '../components/types';
import { historyLineOf } from './historyLines';
import { clearHistory, deleteHistoryEntry, readHistory, type HistoryEntry } from './historyStore';
import { prepareReplay } from './replay';
import type { PreparedRequest } from './requestExecutor';
import { useRequestExecutor, type RequestExecutor } from './useRequestExecutor';

export interface RequestHistoryState {
  entries: HistoryEntry[];
  selected: HistoryEntry | null;
  executor: RequestExecutor;
  replaying: boolean;
  replayError: string | null;
  /** How many replays have ended here: each one's outcome is then in view and its entry selected. */
  replays: number;
  /** Why the list did not change: the storage refused a clear or a deletion. */
  historyError: string | null;
  /**
   * What the history says of the last replay: that it could not record it, or that older
   * entries gave way to it. Gone once the list is cleared or an entry deleted.
   */
  historyLine: HistoryLine | null;
  select: (id: string) => void;
  clear: () => void;
  deleteSelected: () => void;
  replay: () => Promise<void>;
}

export function useRequestHistory(): RequestHistoryState {
  const [entries, setEntries] = useState<HistoryEntry[]>(readHistory);
  const [selectedId, setSelectedId] = useState<string | null>(() => entries[0]?.id ?? null);
  const [preparing, setPreparing] = useState(false);
  const [replayError, setReplayError] = useState<string | null>(null);
  const [replays, setReplays] = useState(0);
  const [writeError, setWriteError] = useState<string | null>(null);
  // The list changed since the last replay, so what the history said of it is past.
  const [changedSinceReplay, setChangedSinceReplay] = useState(false);
  const executor = useRequestExecutor();

  const selected = entries.find((entry) => entry.id === selectedId) ?? null;

  // A refused write leaves the list and the selection as they were, and says so.
  const change = (refusal: string, write: () => void) => {
    try {
      write();
    } catch (failure) {
      setWriteError(`${refusal}: ${failureMessage(failure)}`);
      return;
    }
    setWriteError(null);
    setChangedSinceReplay(true);
    setSelectedId(null);
    setEntries(readHistory());
  };

  const replay = async () => {
    if (!selected) return;
    setReplayError(null);
    setWriteError(null);
    setChangedSinceReplay(false);
    setPreparing(true);
    let request: PreparedRequest;
    try {
      request = prepareReplay(selected, await getEffectiveSettings());
    } catch (failure) {
      // Nothing was sent and nothing is recorded; the user learns why here.
      setReplayError(failureMessage(failure));
      return;
    } finally {
      setPreparing(false);
    }
    const added = await executor.execute(request);
    // Read anew: older entries may have given way to the replay's own.
    setEntries(readHistory());
    // The replay's own entry is the one shown next, not another view's request to the same URL
    // that ended meanwhile; none when the history could not keep it.
    if (added !== null) setSelectedId(added);
    setReplays((count) => count + 1);
  };

  return {
    entries,
    selected,
    executor,
    replaying: preparing || executor.loading,
    replayError,
    replays,
    historyError: writeError,
    historyLine: changedSinceReplay ? null : historyLineOf(executor),
    select: (id) => {
      setSelectedId(id);
      setReplayError(null);
    },
    clear: () => change('Could not clear the history', clearHistory),
    deleteSelected: () =>
      change('Could not delete the entry', () => {
        if (selectedId !== null) deleteHistoryEntry(selectedId);
      }),
    replay,
  };
}
