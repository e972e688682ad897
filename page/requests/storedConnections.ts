// The stored form of the connections record and the protection of its passwords.
//
// A protected password is kept in a member of its own, "protectedPassword", holding the
// text sealed by the host with the user's key; "password" is then absent. A record written
// before passwords were protected holds "password" in clear text: it still reads, and the
// next write seals it.
import { failureMessage, protectSecret, unprotectSecret } from '../components/bridge';
import { asText, isRecord, readJson } from '../components/jsonValues';
import type { Connection } from './connections';

export type StoredSecret = { kind: 'clear'; value: string } | { kind: 'sealed'; value: string };

export interface StoredConnection {
  id: string;
  name: string;
  cdrUrl: string;
  authType: string;
  username: string;
  secret: StoredSecret;
}

export interface StoredRecord {
  connections: StoredConnection[];
  activeId: string | null;
}

function readSecret(element: Record<string, unknown>): StoredSecret {
  const sealed = element.protectedPassword;
  if (typeof sealed === 'string' && sealed !== '') return { kind: 'sealed', value: sealed };
  return { kind: 'clear', value: asText(element.password) };
}

function readElement(element: unknown): StoredConnection | null {
  // A hand-edited or damaged list may hold nulls or numbers; they are no connections.
  if (!isRecord(element)) return null;
  return {
    id: asText(element.id),
    name: asText(element.name),
    cdrUrl: asText(element.cdrUrl),
    authType: asText(element.authType),
    username: asText(element.username),
    secret: readSecret(element),
  };
}

/** Reads the stored text; anything unreadable gives the empty record. */
export function parseStoredRecord(text: string | null): StoredRecord | null {
  if (!text) return null;
  const parsed = readJson(text);
  if (!isRecord(parsed)) return { connections: [], activeId: null };
  const list = Array.isArray(parsed.connections) ? parsed.connections : [];
  const connections = list.map(readElement).filter((c): c is StoredConnection => c !== null);
  const activeId = parsed.activeId;
  return {
    connections,
    activeId:
      typeof activeId === 'string' || typeof activeId === 'number' ? String(activeId) : null,
  };
}

/** Writes the record; every non-empty password must be sealed by now. */
export function serializeStoredRecord(record: StoredRecord): string {
  const connections = record.connections.map(({ secret, ...rest }) => {
    if (secret.kind === 'sealed') return { ...rest, protectedPassword: secret.value };
    if (secret.value !== '') throw new Error('A password must be protected before it is stored');
    return { ...rest, password: '' };
  });
  return JSON.stringify({ connections, activeId: record.activeId });
}

/** Seals every clear password (an empty one has nothing to hide). */
export async function sealRecord(record: StoredRecord): Promise<StoredRecord> {
  const connections = await Promise.all(
    record.connections.map(async (connection): Promise<StoredConnection> => {
      const { secret } = connection;
      if (secret.kind === 'sealed' || secret.value === '') return connection;
      return {
        ...connection,
        secret: { kind: 'sealed', value: await protectSecret(secret.value) },
      };
    }),
  );
  return { connections, activeId: record.activeId };
}

/** Opens a stored connection; a password that cannot be opened reads as empty and is flagged. */
export async function openConnection(stored: StoredConnection): Promise<Connection> {
  const { secret, ...rest } = stored;
  if (secret.kind === 'clear') return { ...rest, password: secret.value };
  try {
    return { ...rest, password: await unprotectSecret(secret.value) };
  } catch (failure) {
    return {
      ...rest,
      password: '',
      passwordUnreadable: true,
      passwordError: failureMessage(failure),
    };
  }
}

/**
 * The stored form of a connection the caller hands in. A connection whose password could
 * not be opened and was not typed again keeps its stored, still sealed password.
 */
export function storeConnection(
  connection: Connection,
  previous: StoredConnection | undefined,
): StoredConnection {
  const { id, name, cdrUrl, authType, username, password } = connection;
  const keepSealed =
    connection.passwordUnreadable === true && password === '' && previous?.secret.kind === 'sealed';
  const secret: StoredSecret =
    keepSealed && previous ? previous.secret : { kind: 'clear', value: password };
  return { id, name, cdrUrl, authType, username, secret };
}
