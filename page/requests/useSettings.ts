// The Settings view's state: the stored list, the active id and the connection being edited.
import { useCallback, useEffect, useState } from 'react';
import { failureMessage } from '../components/bridge';
import {
  deleteConnection,
  getActiveConnectionId,
  listConnections,
  newConnectionDraft,
  saveConnection,
  setActiveConnection,
  type Connection,
} from './connectionStore';
import { connectionProblem } from './settingsValidation';

export interface SettingsState {
  loaded: boolean;
  list: Connection[];
  activeId: string | null;
  edited: Connection | null;
  isNew: boolean;
  saved: boolean;
  confirmOpen: boolean;
  busy: boolean;
  error: string | null;
  select: (connection: Connection) => void;
  activateFromList: (connection: Connection) => void;
  add: () => void;
  change: (update: Partial<Connection>) => void;
  save: () => Promise<void>;
  activate: () => Promise<void>;
  askDelete: () => void;
  cancelDelete: () => void;
  confirmDelete: () => Promise<void>;
}

async function readStore(): Promise<{ list: Connection[]; activeId: string | null }> {
  const list = await listConnections();
  const activeId = await getActiveConnectionId();
  return { list, activeId };
}

function initialEdited(list: Connection[], activeId: string | null): Connection | null {
  if (activeId === null) return list[0] ?? null;
  return list.find((c) => c.id === activeId) ?? null;
}

export function useSettings(): SettingsState {
  const [loaded, setLoaded] = useState(false);
  const [list, setList] = useState<Connection[]>([]);
  const [activeId, setActiveId] = useState<string | null>(null);
  const [edited, setEdited] = useState<Connection | null>(null);
  const [saved, setSaved] = useState(false);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const showStore = (store: { list: Connection[]; activeId: string | null }) => {
    setList(store.list);
    setActiveId(store.activeId);
  };

  useEffect(() => {
    let live = true;
    readStore().then(
      (store) => {
        if (!live) return;
        showStore(store);
        setEdited(initialEdited(store.list, store.activeId));
        setLoaded(true);
      },
      (failure: unknown) => {
        if (!live) return;
        setError(`Could not read the stored connections: ${failureMessage(failure)}`);
        setLoaded(true);
      },
    );
    return () => {
      live = false;
    };
  }, []);

  // Store failures are shown, never thrown: the view must keep working.
  const attempt = useCallback(async (what: string, action: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await action();
    } catch (failure) {
      setError(`${what}: ${failureMessage(failure)}`);
    } finally {
      setBusy(false);
    }
  }, []);

  const isNew = edited !== null && !list.some((c) => c.id === edited.id);

  const select = (connection: Connection) => {
    setEdited(connection);
    setSaved(false);
    setError(null);
  };

  const save = async () => {
    if (!edited) return;
    const problem = connectionProblem(edited);
    if (problem) {
      setError(problem);
      return;
    }
    await attempt('Could not save the connection', async () => {
      await saveConnection(edited);
      const store = await readStore();
      showStore(store);
      setEdited(store.list.find((c) => c.id === edited.id) ?? edited);
      setSaved(true);
    });
  };

  const activateId = (id: string) =>
    attempt('Could not activate the connection', async () => {
      await setActiveConnection(id);
      setActiveId(id);
    });

  const confirmDelete = async () => {
    if (!edited) return;
    const id = edited.id;
    await attempt('Could not delete the connection', async () => {
      await deleteConnection(id);
      const store = await readStore();
      showStore(store);
      setEdited(initialEdited(store.list, store.activeId) ?? store.list[0] ?? null);
      setSaved(false);
    });
    setConfirmOpen(false);
  };

  return {
    loaded,
    list,
    activeId,
    edited,
    isNew,
    saved,
    confirmOpen,
    busy,
    error,
    select,
    activateFromList: (connection) => {
      select(connection);
      void activateId(connection.id);
    },
    add: () => select(newConnectionDraft()),
    change: (update) => {
      setEdited((current) => (current ? { ...current, ...update } : current));
      setSaved(false);
      setError(null);
    },
    save,
    activate: () => (edited ? activateId(edited.id) : Promise.resolve()),
    askDelete: () => setConfirmOpen(true),
    cancelDelete: () => setConfirmOpen(false),
    confirmDelete,
  };
}
