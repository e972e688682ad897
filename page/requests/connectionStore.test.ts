import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../test/fakeHost';
import {
  CONNECTIONS_CHANGED_EVENT,
  CONNECTIONS_KEY,
  DEFAULT_CONNECTION_SETTINGS,
  deleteConnection,
  getActiveConnection,
  getActiveConnectionId,
  getEffectiveSettings,
  listConnections,
  newConnectionDraft,
  readConnections,
  saveConnection,
  setActiveConnection,
  subscribeConnectionsChanged,
  writeConnections,
  type Connection,
} from './connectionStore';
import { LEGACY_SETTINGS_KEY } from './legacySettings';

// The fake host seals by encoding; texts it did not seal cannot be opened.
const seal = (plain: string) => `sealed:${Buffer.from(plain).toString('base64')}`;

let host: FakeHost;
let events: number;
let unsubscribe: () => void;

beforeEach(() => {
  localStorage.clear();
  host = installFakeHost();
  host.on('protect_secret', (args) => seal(String(args.plain)));
  host.on('unprotect_secret', (args) => {
    const match = /^sealed:(.*)$/.exec(String(args.sealed));
    if (!match?.[1]) throw 'The secret cannot be opened with this user key';
    return Buffer.from(match[1], 'base64').toString();
  });
  events = 0;
  unsubscribe = subscribeConnectionsChanged(() => events++);
});

afterEach(() => {
  unsubscribe();
  host.uninstall();
});

const conn = (id: string, extra: Partial<Connection> = {}): Connection => ({
  id,
  name: `Server ${id}`,
  cdrUrl: `http://127.0.0.1:8080/${id}`,
  authType: 'basic',
  username: `user-${id}`,
  password: `pw-${id}`,
  ...extra,
});

const storedText = () => localStorage.getItem(CONNECTIONS_KEY);
const stored = () =>
  JSON.parse(storedText() ?? 'null') as {
    connections: Record<string, unknown>[];
    activeId: unknown;
  };

describe('reading', () => {
  it('finds nothing and writes nothing when neither key is present', async () => {
    expect(await readConnections()).toEqual({ connections: [], activeId: null });
    expect(await getEffectiveSettings()).toEqual(DEFAULT_CONNECTION_SETTINGS);
    expect(storedText()).toBeNull();
    expect(events).toBe(0);
  });

  it.each([
    ['unparsable text', '{not json', [], null],
    ['an array', '[1,2]', [], null],
    ['connections not a list, dangling active id', '{"connections":5,"activeId":"x"}', [], 'x'],
    [
      'non-objects in the list',
      '{"connections":[null,7,"a",[1],{"id":"k","name":9}],"activeId":null}',
      ['k'],
      null,
    ],
  ])('reads %s without crashing or writing', async (_label, text, ids, activeId) => {
    localStorage.setItem(CONNECTIONS_KEY, text);
    const record = await readConnections();
    expect(record.connections.map((c) => c.id)).toEqual(ids);
    expect(record.activeId).toBe(activeId);
    expect(await getActiveConnection()).toBeNull();
    expect(storedText()).toBe(text);
    expect(events).toBe(0);
  });

  it('coerces members of a damaged element to text', async () => {
    localStorage.setItem(
      CONNECTIONS_KEY,
      '{"connections":[{"id":3,"name":null,"cdrUrl":true}],"activeId":3}',
    );
    expect(await getActiveConnection()).toEqual({
      id: '3',
      name: '',
      cdrUrl: 'true',
      authType: '',
      username: '',
      password: '',
    });
  });

  it('reads a clear-text password and protects it at the next write of any kind', async () => {
    localStorage.setItem(
      CONNECTIONS_KEY,
      JSON.stringify({
        connections: [{ ...conn('a'), password: 'old secret' }, conn('b')],
        activeId: 'a',
      }),
    );
    expect((await getActiveConnection())?.password).toBe('old secret');
    await setActiveConnection('b');
    expect(storedText()).not.toContain('old secret');
    expect(stored().connections[0]).toEqual({
      id: 'a',
      name: 'Server a',
      cdrUrl: 'http://127.0.0.1:8080/a',
      authType: 'basic',
      username: 'user-a',
      protectedPassword: seal('old secret'),
    });
    expect((await listConnections()).map((c) => c.password)).toEqual(['old secret', 'pw-b']);
  });

  it('reads a password that cannot be opened as empty, flagged for re-entry', async () => {
    localStorage.setItem(
      CONNECTIONS_KEY,
      JSON.stringify({
        connections: [{ ...conn('a'), password: undefined, protectedPassword: 'foreign' }],
        activeId: 'a',
      }),
    );
    const active = await getActiveConnection();
    expect(active).toMatchObject({
      password: '',
      passwordUnreadable: true,
      passwordError: 'The secret cannot be opened with this user key',
    });
    const settings = await getEffectiveSettings();
    expect(settings.password).toBe('');
    expect(settings.password).not.toBe('foreign');
  });
});

describe('legacy migration', () => {
  it('turns the legacy settings into an active "Default" connection once, and drops their clear password', async () => {
    const legacy = {
      cdrUrl: 'http://127.0.0.1:9000',
      username: 'alice',
      password: 'wonder',
      extra: 1,
    };
    localStorage.setItem(LEGACY_SETTINGS_KEY, JSON.stringify(legacy));
    const record = await readConnections();
    expect(record.connections).toEqual([
      {
        id: record.activeId,
        name: 'Default',
        cdrUrl: legacy.cdrUrl,
        authType: 'basic',
        username: 'alice',
        password: 'wonder',
      },
    ]);
    expect(events).toBe(1);
    expect(stored().connections[0]?.protectedPassword).toBe(seal('wonder'));
    expect(storedText()).not.toContain('"wonder"');
    expect(JSON.parse(localStorage.getItem(LEGACY_SETTINGS_KEY) ?? '')).toEqual({
      cdrUrl: legacy.cdrUrl,
      username: 'alice',
      extra: 1,
    });
    expect((await readConnections()).activeId).toBe(record.activeId);
    expect(events).toBe(1);
  });

  it.each([
    ['no cdrUrl', '{"username":"alice","password":"x"}'],
    ['empty cdrUrl', '{"cdrUrl":""}'],
    ['not an object', '"http://127.0.0.1"'],
    ['unparsable', '{'],
  ])('ignores a legacy record with %s', async (_label, text) => {
    localStorage.setItem(LEGACY_SETTINGS_KEY, text);
    expect(await readConnections()).toEqual({ connections: [], activeId: null });
    expect(storedText()).toBeNull();
    expect(localStorage.getItem(LEGACY_SETTINGS_KEY)).toBe(text);
  });

  it('migrates once when two readers start together', async () => {
    localStorage.setItem(LEGACY_SETTINGS_KEY, '{"cdrUrl":"http://127.0.0.1:9000"}');
    const [first, second] = await Promise.all([getActiveConnectionId(), getActiveConnectionId()]);
    expect(first).toBe(second);
    expect(events).toBe(1);
  });

  it('keeps the legacy password when the protected record cannot be written', async () => {
    localStorage.setItem(LEGACY_SETTINGS_KEY, '{"cdrUrl":"http://127.0.0.1:9000","password":"p"}');
    host.on('protect_secret', () => {
      throw 'No key';
    });
    await expect(readConnections()).rejects.toBe('No key');
    expect(storedText()).toBeNull();
    expect(localStorage.getItem(LEGACY_SETTINGS_KEY)).toContain('"password":"p"');
  });
});

describe('changes', () => {
  const ids = async () => (await listConnections()).map((c) => c.id);

  it.each([
    ['appends a new connection and makes the first one active', [], null, 'a', ['a'], 'a'],
    ['appends without changing the active one', ['a', 'b'], 'b', 'c', ['a', 'b', 'c'], 'b'],
    ['replaces a stored one in place', ['a', 'b', 'c'], 'a', 'b', ['a', 'b', 'c'], 'a'],
    ['keeps a dangling active id', ['a'], 'gone', 'b', ['a', 'b'], 'gone'],
  ])('save %s', async (_label, before, activeId, saved, after, activeAfter) => {
    await writeConnections({ connections: before.map((id) => conn(id)), activeId });
    events = 0;
    await saveConnection(conn(saved, { name: 'edited' }));
    expect(await ids()).toEqual(after);
    expect(await getActiveConnectionId()).toBe(activeAfter);
    expect((await listConnections()).find((c) => c.id === saved)?.name).toBe('edited');
    expect(events).toBe(1);
  });

  it.each([
    ['the active one of three', ['a', 'b', 'c'], 'b', 'b', ['a', 'c'], 'a'],
    ['the only one', ['a'], 'a', 'a', [], null],
    ['an inactive one', ['a', 'b'], 'b', 'a', ['b'], 'b'],
    ['an unknown id (still written)', ['a'], 'a', 'zz', ['a'], 'a'],
  ])('delete %s', async (_label, before, activeId, deleted, after, activeAfter) => {
    await writeConnections({ connections: before.map((id) => conn(id)), activeId });
    events = 0;
    await deleteConnection(deleted);
    expect(await ids()).toEqual(after);
    expect(await getActiveConnectionId()).toBe(activeAfter);
    expect(events).toBe(1);
  });

  it('activates only a stored connection', async () => {
    await writeConnections({ connections: [conn('a'), conn('b')], activeId: 'a' });
    events = 0;
    await setActiveConnection('nope');
    expect(events).toBe(0);
    await setActiveConnection('b');
    expect(events).toBe(1);
    expect((await getEffectiveSettings()).cdrUrl).toBe('http://127.0.0.1:8080/b');
  });

  it('never stores a password in clear text', async () => {
    await saveConnection(conn('a', { password: 'Tr0ub4dor' }));
    expect(storedText()).not.toContain('Tr0ub4dor');
    expect((await getActiveConnection())?.password).toBe('Tr0ub4dor');
  });

  it('keeps an unopened password when the connection is saved without a new one, replaces it when typed', async () => {
    localStorage.setItem(
      CONNECTIONS_KEY,
      JSON.stringify({
        connections: [{ ...conn('a'), protectedPassword: 'foreign' }],
        activeId: 'a',
      }),
    );
    const read = await getActiveConnection();
    if (!read) throw new Error('no connection');
    await saveConnection({ ...read, name: 'renamed' });
    expect(stored().connections[0]).toMatchObject({
      name: 'renamed',
      protectedPassword: 'foreign',
    });
    await saveConnection({ ...read, password: 'typed again' });
    expect(await getActiveConnection()).toMatchObject({ password: 'typed again' });
    expect((await getActiveConnection())?.passwordUnreadable).toBeUndefined();
  });

  it('lets a refused write reach the caller without an event', async () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    await expect(saveConnection(conn('a'))).rejects.toThrow('full');
    setItem.mockRestore();
    expect(events).toBe(0);
    await saveConnection(conn('b'));
    expect(await ids()).toEqual(['b']);
  });

  it('dispatches the event on the window, and stops calling an unsubscribed listener', async () => {
    const seen: string[] = [];
    window.addEventListener(CONNECTIONS_CHANGED_EVENT, (e) => seen.push(e.type), { once: true });
    unsubscribe();
    await saveConnection(conn('a'));
    expect(seen).toEqual([CONNECTIONS_CHANGED_EVENT]);
    expect(events).toBe(0);
  });
});

describe('newConnectionDraft', () => {
  it('is a new unsaved connection with the defaults', async () => {
    const draft = newConnectionDraft();
    expect(draft).toMatchObject({ name: 'New connection', ...DEFAULT_CONNECTION_SETTINGS });
    expect(draft.id).not.toBe(newConnectionDraft().id);
    expect(await listConnections()).toEqual([]);
  });
});
