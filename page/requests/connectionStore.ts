// The user's server connections and the active one, kept under one local-storage key.
//
// Passwords are sealed and opened by the host, so the operations that touch them are
// asynchronous. Operations run one at a time, in call order, so that two callers that
// read and write close together (the footer and a view at start, say) never interleave.
import {
  DEFAULT_CONNECTION_SETTINGS,
  EMPTY_CONNECTIONS_RECORD,
  type Connection,
  type ConnectionSettings,
  type ConnectionsRecord,
} from './connections';
import { generateId } from './ids';
import { forgetLegacyPassword, migrateLegacySettings } from './legacySettings';
import {
  openConnection,
  parseStoredRecord,
  sealRecord,
  serializeStoredRecord,
  storeConnection,
  type StoredRecord,
} from './storedConnections';

export const CONNECTIONS_KEY = 'mostrand-gui:cdr-connections';
export const CONNECTIONS_CHANGED_EVENT = 'mostrand-gui:connections-changed';

let queue: Promise<unknown> = Promise.resolve();

function exclusive<T>(operation: () => Promise<T>): Promise<T> {
  const result = queue.then(operation);
  queue = result.catch(() => undefined);
  return result;
}

async function writeStored(record: StoredRecord): Promise<void> {
  const sealed = await sealRecord(record);
  localStorage.setItem(CONNECTIONS_KEY, serializeStoredRecord(sealed));
  window.dispatchEvent(new Event(CONNECTIONS_CHANGED_EVENT));
}

function toStored(record: ConnectionsRecord, previous: StoredRecord | null): StoredRecord {
  const before = new Map(previous?.connections.map((c) => [c.id, c]));
  return {
    connections: record.connections.map((c) => storeConnection(c, before.get(c.id))),
    activeId: record.activeId,
  };
}

/** The stored record as it is, passwords still sealed; migrates the legacy settings when there is none. */
async function readStored(): Promise<StoredRecord> {
  const stored = parseStoredRecord(localStorage.getItem(CONNECTIONS_KEY));
  if (stored) return stored;
  const migrated = migrateLegacySettings();
  if (!migrated) return { connections: [], activeId: null };
  const record = toStored(migrated, null);
  await writeStored(record);
  forgetLegacyPassword();
  return record;
}

async function openRecord(stored: StoredRecord): Promise<ConnectionsRecord> {
  return {
    connections: await Promise.all(stored.connections.map(openConnection)),
    activeId: stored.activeId,
  };
}

export async function readConnections(): Promise<ConnectionsRecord> {
  return exclusive(async () => openRecord(await readStored()));
}

export async function writeConnections(record: ConnectionsRecord): Promise<void> {
  return exclusive(() =>
    writeStored(toStored(record, parseStoredRecord(localStorage.getItem(CONNECTIONS_KEY)))),
  );
}

/** Calls the listener after every write of the record; returns the unsubscribe function. */
export function subscribeConnectionsChanged(listener: () => void): () => void {
  const handler = () => listener();
  window.addEventListener(CONNECTIONS_CHANGED_EVENT, handler);
  return () => window.removeEventListener(CONNECTIONS_CHANGED_EVENT, handler);
}

export async function listConnections(): Promise<Connection[]> {
  return (await readConnections()).connections;
}

export async function getActiveConnectionId(): Promise<string | null> {
  return exclusive(async () => (await readStored()).activeId);
}

export async function getActiveConnection(): Promise<Connection | null> {
  return exclusive(async () => {
    const stored = await readStored();
    const active =
      stored.activeId === null
        ? undefined
        : stored.connections.find((c) => c.id === stored.activeId);
    return active ? openConnection(active) : null;
  });
}

export async function setActiveConnection(id: string): Promise<void> {
  return exclusive(async () => {
    const stored = await readStored();
    if (!stored.connections.some((c) => c.id === id)) return;
    await writeStored({ ...stored, activeId: id });
  });
}

export async function saveConnection(connection: Connection): Promise<void> {
  return exclusive(async () => {
    const stored = await readStored();
    const previous = stored.connections.find((c) => c.id === connection.id);
    const entry = storeConnection(connection, previous);
    const connections = previous
      ? stored.connections.map((c) => (c.id === connection.id ? entry : c))
      : [...stored.connections, entry];
    await writeStored({ connections, activeId: stored.activeId ?? connection.id });
  });
}

export async function deleteConnection(id: string): Promise<void> {
  return exclusive(async () => {
    const stored = await readStored();
    const connections = stored.connections.filter((c) => c.id !== id);
    const activeId = stored.activeId === id ? (connections[0]?.id ?? null) : stored.activeId;
    await writeStored({ connections, activeId });
  });
}

export function newConnectionDraft(): Connection {
  return { id: generateId('conn'), name: 'New connection', ...DEFAULT_CONNECTION_SETTINGS };
}

/** The active connection, or the defaults (no server) when none is active. */
export async function getEffectiveSettings(): Promise<ConnectionSettings> {
  return (await getActiveConnection()) ?? { ...DEFAULT_CONNECTION_SETTINGS };
}

export { APP_VERSION } from './version';
export { DEFAULT_CONNECTION_SETTINGS, EMPTY_CONNECTIONS_RECORD, generateId, migrateLegacySettings };
export type { Connection, ConnectionSettings, ConnectionsRecord };
