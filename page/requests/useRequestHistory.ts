// The Request History view's state: the stored list, the selected entry and this view's replays.
import { useState } from 'react';
import { failureMessage } from '../components/bridge';
import { getEffectiveSettings } from './connectionStore';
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
  const executor = useRequestExecutor();

  const selected = entries.find((entry) => entry.id === selectedId) ?? null;

  const replay = async () => {
    if (!selected) return;
    setReplayError(null);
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
    await executor.execute(request);
    setEntries(readHistory());
  };

  return {
    entries,
    selected,
    executor,
    replaying: preparing || executor.loading,
    replayError,
    select: (id) => {
      setSelectedId(id);
      setReplayError(null);
    },
    clear: () => {
      clearHistory();
      setSelectedId(null);
      setEntries(readHistory());
    },
    deleteSelected: () => {
      if (selectedId !== null) deleteHistoryEntry(selectedId);
      setSelectedId(null);
      setEntries(readHistory());
    },
    replay,
  };
}
