import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  HISTORY_CHANGED_EVENT,
  HISTORY_KEY,
  HISTORY_LIMIT,
  addHistoryEntry,
  clearHistory,
  deleteHistoryEntry,
  readHistory,
  writeHistory,
  type HistoryEntry,
  type NewHistoryEntry,
} from './historyStore';
import { LOCAL_STORAGE_QUOTA, storedTextCost } from './storageCost';
import { limitLocalStorage, QUOTA_MESSAGE, type QuotaStorage } from '../test/quotaStorage';

let events = 0;
const count = () => events++;

beforeEach(() => {
  localStorage.clear();
  events = 0;
  window.addEventListener(HISTORY_CHANGED_EVENT, count);
});
afterEach(() => {
  window.removeEventListener(HISTORY_CHANGED_EVENT, count);
  vi.restoreAllMocks();
});

const entry = (extra: Partial<NewHistoryEntry> = {}): NewHistoryEntry => ({
  method: 'GET',
  url: 'http://127.0.0.1:8080/mostrand/rest/openehr/v1/ehr/1',
  headers: { Accept: 'application/json' },
  requestedAt: '2026-12-16T12:00:00.000Z',
  durationMs: 12,
  status: 200,
  ...extra,
});

const storedEntries = () =>
  JSON.parse(localStorage.getItem(HISTORY_KEY) ?? 'null') as Record<string, unknown>[];

describe('reading', () => {
  it.each([
    ['absent', null],
    ['empty', ''],
    ['an object', '{"a":1}'],
    ['unparsable', '[{'],
  ])('reads %s as the empty list without writing', (_label, text) => {
    if (text !== null) localStorage.setItem(HISTORY_KEY, text);
    expect(readHistory()).toEqual([]);
    expect(localStorage.getItem(HISTORY_KEY)).toBe(text);
    expect(events).toBe(0);
  });

  it('skips elements that are not entries and keeps the rest as stored', () => {
    const entry = { method: 'GET', url: 'http://cdr/x', headers: {}, id: 'a', status: 200 };
    localStorage.setItem(HISTORY_KEY, JSON.stringify([null, 7, 'text', [1], entry]));
    expect(readHistory()).toEqual([entry]);
  });
});

describe('reading damaged entries', () => {
  const good = {
    method: 'POST',
    url: 'http://cdr/x',
    headers: { Accept: 'application/json' },
    body: '{}',
    requestedAt: '2026-12-16T12:00:00.000Z',
    durationMs: 12,
    status: 201,
    id: 'a',
  };
  const withoutBody = withoutKey(good, 'body');
  const withoutDuration = withoutKey(good, 'durationMs');
  const withoutMoment = withoutKey(good, 'requestedAt');

  // Each element is read member by member: a member that cannot be shown is left out, an
  // element that cannot be listed or replayed is skipped.
  it.each<[string, Record<string, unknown>, Record<string, unknown> | null]>([
    ['headers null', { ...good, headers: null }, { ...good, headers: {} }],
    ['headers as an array', { ...good, headers: ['Accept'] }, { ...good, headers: {} }],
    [
      'header values that are not text',
      { ...good, headers: { Accept: 'a', X: { v: 1 }, Y: null } },
      { ...good, headers: { Accept: 'a' } },
    ],
    ['durationMs as an object', { ...good, durationMs: { ms: 12 } }, withoutDuration],
    ['durationMs as text', { ...good, durationMs: '12' }, withoutDuration],
    ['requestedAt as a number', { ...good, requestedAt: 5 }, withoutMoment],
    ['errorMessage and hint as objects', { ...good, errorMessage: {}, hint: [] }, good],
    ['a null body', { ...good, body: null }, withoutBody],
    ['a null status', { ...good, status: null }, { ...good, status: null }],
    ['a body that is an array', { ...good, body: ['{}'] }, null],
    ['a body that is an object', { ...good, body: { a: 1 } }, null],
    ['method as an object', { ...good, method: { name: 'GET' } }, null],
    ['url as an object', { ...good, url: { href: 'http://cdr/x' } }, null],
    ['no id', withoutKey(good, 'id'), null],
    ['status as text', { ...good, status: '200' }, null],
    ['no status', withoutKey(good, 'status'), null],
  ])('%s', (_label, stored, read) => {
    localStorage.setItem(HISTORY_KEY, JSON.stringify([stored, { ...good, id: 'next' }]));
    expect(readHistory()).toEqual([...(read ? [read] : []), { ...good, id: 'next' }]);
  });
});

function withoutKey(record: Record<string, unknown>, key: string): Record<string, unknown> {
  const copy = { ...record };
  delete copy[key];
  return copy;
}

describe('adding', () => {
  it.each([
    [
      'a reply without a body',
      entry({ status: 404 }),
      ['method', 'url', 'headers', 'requestedAt', 'durationMs', 'status', 'id'],
    ],
    [
      'a failed call with a body',
      // members handed in out of order come out in the stored order
      { hint: 'h', errorMessage: 'e', ...entry({ body: '{}', status: null }) },
      [
        'method',
        'url',
        'headers',
        'body',
        'requestedAt',
        'durationMs',
        'errorMessage',
        'hint',
        'status',
        'id',
      ],
    ],
  ])('stores %s with the members in order', (_label, added, members) => {
    addHistoryEntry(added);
    expect(Object.keys(storedEntries()[0] ?? {})).toEqual(members);
    expect(events).toBe(1);
  });

  it('keeps null status and leaves absent members out of the stored text', () => {
    addHistoryEntry(entry({ status: null, errorMessage: 'boom', hint: 'h', body: undefined }));
    const text = localStorage.getItem(HISTORY_KEY) ?? '';
    expect(text).toContain('"status":null');
    expect(text).not.toContain('"body"');
  });

  it('puts the newest first and keeps at most the limit', () => {
    writeHistory(
      Array.from(
        { length: HISTORY_LIMIT },
        (_, i) => ({ ...entry({ url: `u${i}` }), id: `old${i}` }) as HistoryEntry,
      ),
    );
    addHistoryEntry(entry({ url: 'new' }));
    const list = readHistory();
    expect(list).toHaveLength(HISTORY_LIMIT);
    expect(list[0]?.url).toBe('new');
    expect(list[1]?.id).toBe('old0');
    expect(list.at(-1)?.id).toBe(`old${HISTORY_LIMIT - 2}`);
  });

  it('never records a credential, whatever its letter case', () => {
    addHistoryEntry(
      entry({
        headers: {
          Accept: 'a',
          authorization: 'Basic YTpi',
          'Proxy-Authorization': 'Basic eDp5',
          COOKIE: 'sid=1',
        },
      }),
    );
    expect(readHistory()[0]?.headers).toEqual({
      Accept: 'a',
      authorization: 'Basic <redacted>',
      'Proxy-Authorization': 'Basic <redacted>',
      COOKIE: '<redacted>',
    });
    expect(localStorage.getItem(HISTORY_KEY)).not.toMatch(/YTpi|eDp5|sid=1/);
  });

  it('lets the refusal of an entry larger than the whole storage reach the caller, the list untouched', () => {
    // The test's own storage refuses a text larger than its quota.
    addHistoryEntry(entry({ url: 'kept' }));
    const before = localStorage.getItem(HISTORY_KEY);
    events = 0;
    expect(() => addHistoryEntry(entry({ body: 'x'.repeat(6_000_000) }))).toThrow(DOMException);
    expect(localStorage.getItem(HISTORY_KEY)).toBe(before);
    expect(events).toBe(0);
  });
});

describe('adding to a storage without room', () => {
  // Earlier entries of about 1 200 bytes each, old0 the newest; a case may give some other bodies.
  const OLD_BODY = 'x'.repeat(1000);
  const earlier = (count: number, bodies: Record<number, string> = {}) =>
    Array.from(
      { length: count },
      (_, i) =>
        ({
          ...entry({ url: `u${i}`, body: bodies[i] ?? OLD_BODY }),
          id: `old${i}`,
        }) as HistoryEntry,
    );
  // What a list costs the storage as the web view counts it, its key included; the new entry
  // will have a UUID, as long as this one.
  const UUID_LONG = '00000000-0000-0000-0000-000000000000';
  const cost = (entries: readonly (NewHistoryEntry | HistoryEntry)[]) =>
    storedTextCost(HISTORY_KEY) +
    storedTextCost(JSON.stringify(entries.map((e) => ('id' in e ? e : { ...e, id: UUID_LONG }))));
  // Less than the smallest entry: room for the list that should be kept, not for one more.
  const SLACK = 500;

  interface Case {
    stored: number;
    /** The new entry's body. */
    body: string;
    /** Earlier entries the storage has room for beside the new one. */
    kept: number;
    /** Bodies of earlier entries other than the usual one, by place. */
    bodies?: Record<number, string>;
  }
  const CASES: [string, Case][] = [
    ['there is room for all', { stored: 5, body: '{}', kept: 5 }],
    ['one must give way', { stored: 5, body: 'y'.repeat(900), kept: 4 }],
    ['several must give way', { stored: 5, body: 'y'.repeat(3000), kept: 2 }],
    ['all earlier ones must give way', { stored: 3, body: 'y'.repeat(5000), kept: 0 }],
    // The limit takes the hundredth; only those after it give way for room.
    ['the list is at the limit', { stored: HISTORY_LIMIT, body: '{}', kept: 50 }],
    // One dash makes the whole list cost two bytes a character.
    ['the new entry holds a dash', { stored: 5, body: '\u2013'.repeat(10), kept: 1 }],
    // Kept, it would make the whole list cost twice: it gives way, and all after it.
    [
      'an older entry holds a dash',
      { stored: 5, body: '{}', kept: 2, bodies: { 2: `${'x'.repeat(999)}\u2013` } },
    ],
    // A byte each, as ASCII.
    ['the new entry holds Latin-1 letters', { stored: 5, body: '\u00e9'.repeat(900), kept: 4 }],
    // The oldest give way, never a large entry alone among them.
    [
      'a large entry stands among small ones',
      { stored: 5, body: 'y'.repeat(900), kept: 1, bodies: { 1: 'z'.repeat(5000) } },
    ],
    [
      'an upload of real size comes to a full history',
      {
        stored: HISTORY_LIMIT - 1,
        body: 'y'.repeat(3_600_000),
        kept: 80,
        bodies: Object.fromEntries(Array.from({ length: 99 }, (_, i) => [i, 'x'.repeat(10_000)])),
      },
    ],
    [
      'an upload of real size with a dash comes to a full history',
      {
        stored: HISTORY_LIMIT - 1,
        body: `${'y'.repeat(1_900_000)}\u2013`,
        kept: 40,
        bodies: Object.fromEntries(Array.from({ length: 99 }, (_, i) => [i, 'x'.repeat(10_000)])),
      },
    ],
  ];

  // The room is what the case leaves: beside other records in a storage of the web view's size,
  // where the history can reckon it, or as the whole of a storage of that size, where its
  // reckoning is off and only its tries find the room.
  const STORAGES: [string, (room: number) => QuotaStorage][] = [
    [
      "the web view's 5 MiB, other records holding the rest",
      (room) => {
        const storage = limitLocalStorage(LOCAL_STORAGE_QUOTA);
        storage.othersHold(LOCAL_STORAGE_QUOTA - room);
        return storage;
      },
    ],
    ['a storage of just that room', (room) => limitLocalStorage(room)],
  ];

  describe.each(STORAGES)('in %s', (_storage, limit) => {
    it.each(CASES)('when %s, the oldest entries give way, no more than needed', (_label, c) => {
      const before = earlier(c.stored, c.bodies);
      writeHistory(before);
      const added = entry({ url: 'new', body: c.body });
      limit(cost([added, ...before.slice(0, c.kept)]) + SLACK);
      events = 0;

      const result = addHistoryEntry(added);
      const list = readHistory();
      expect(list.map((e) => (e.url === 'new' ? e.url : e.id))).toEqual([
        'new',
        ...before.slice(0, c.kept).map((e) => e.id),
      ]);
      expect(result).toEqual({
        id: list[0]?.id,
        removed: Math.min(c.stored, HISTORY_LIMIT - 1) - c.kept,
      });
      expect(events).toBe(1);
    });
  });

  // Where the history can reckon the room, it finds the list to keep in a few tries: each try
  // of a list of megabytes holds the page.
  it.each(CASES)('when %s, finds the list to keep in at most 3 writes', (_label, c) => {
    const before = earlier(c.stored, c.bodies);
    writeHistory(before);
    const added = entry({ url: 'new', body: c.body });
    const storage = limitLocalStorage(LOCAL_STORAGE_QUOTA);
    storage.othersHold(LOCAL_STORAGE_QUOTA - cost([added, ...before.slice(0, c.kept)]) - SLACK);
    addHistoryEntry(added);
    expect(storage.writes()).toBeLessThanOrEqual(3);
  });

  const big = entry({ url: 'big', body: 'y'.repeat(20_000) });
  // An upload of 3.6 MB with a dash costs 7.2 MB: more than the web view's whole storage.
  const upload = entry({ url: 'upload', body: `${'y'.repeat(3_600_000)}\u2013` });
  it.each<[string, NewHistoryEntry, () => QuotaStorage]>([
    ['the history alone fills the storage', big, () => limitLocalStorage(cost([big]) - 1)],
    [
      'other records fill it',
      big,
      () => {
        const storage = limitLocalStorage(500_000);
        storage.leaveRoom(cost([big]) - cost(earlier(3)) - 1);
        return storage;
      },
    ],
    [
      "the web view's storage holds only the history",
      upload,
      () => limitLocalStorage(LOCAL_STORAGE_QUOTA),
    ],
  ])(
    'lets the refusal of an entry too large for the storage even alone reach the caller, the list untouched: %s',
    (_label, added, limit) => {
      writeHistory(earlier(3));
      const before = localStorage.getItem(HISTORY_KEY);
      limit();
      events = 0;
      expect(() => addHistoryEntry(added)).toThrow(QUOTA_MESSAGE);
      expect(localStorage.getItem(HISTORY_KEY)).toBe(before);
      expect(events).toBe(0);
    },
  );
  it('gives up nothing for a refusal that is not for room', () => {
    writeHistory(earlier(3));
    const realSetItem = Storage.prototype.setItem;
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementationOnce(() => {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    });
    setItem.mockImplementation(function (this: Storage, key: string, value: string) {
      realSetItem.call(this, key, value);
    });
    expect(() => addHistoryEntry(entry({ url: 'new' }))).toThrow('The operation is insecure.');
    expect(readHistory().map((e) => e.id)).toEqual(['old0', 'old1', 'old2']);
  });
});

describe('deleting and clearing', () => {
  it('deletes by id, and rewrites the list even for an unknown id', () => {
    writeHistory([
      { ...entry(), id: 'a' } as HistoryEntry,
      { ...entry(), id: 'b' } as HistoryEntry,
    ]);
    events = 0;
    deleteHistoryEntry('a');
    expect(readHistory().map((e) => e.id)).toEqual(['b']);
    deleteHistoryEntry('zz');
    expect(readHistory().map((e) => e.id)).toEqual(['b']);
    expect(events).toBe(2);
  });

  it('clears to an empty JSON array', () => {
    addHistoryEntry(entry());
    clearHistory();
    expect(localStorage.getItem(HISTORY_KEY)).toBe('[]');
  });
});
