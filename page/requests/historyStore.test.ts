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
import { limitLocalStorage, QUOTA_MESSAGE } from '../test/quotaStorage';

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

  it('drops the older half and retries once when the storage is full', () => {
    writeHistory(
      Array.from({ length: 10 }, (_, i) => ({ ...entry(), id: `old${i}` }) as HistoryEntry),
    );
    const realSetItem = Storage.prototype.setItem;
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementationOnce(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    setItem.mockImplementation(function (this: Storage, key: string, value: string) {
      realSetItem.call(this, key, value);
    });
    addHistoryEntry(entry({ url: 'new' }));
    expect(readHistory().map((e) => (e.id.startsWith('old') ? e.id : e.url))).toEqual([
      'new',
      'old0',
      'old1',
      'old2',
      'old3',
      'old4',
    ]);
  });

  it('drops nothing when other records fill the storage, and lets the refusal reach the caller', () => {
    writeHistory([
      { ...entry(), id: 'old0' } as HistoryEntry,
      { ...entry(), id: 'old1' } as HistoryEntry,
    ]);
    const before = localStorage.getItem(HISTORY_KEY);
    limitLocalStorage(20_000).leaveRoom(50);
    events = 0;
    expect(() => addHistoryEntry(entry({ url: 'new' }))).toThrow(QUOTA_MESSAGE);
    expect(localStorage.getItem(HISTORY_KEY)).toBe(before);
    expect(events).toBe(0);
  });

  it('lets a second refusal reach the caller, with the stored list untouched', () => {
    // The real storage refuses an entry larger than its quota.
    addHistoryEntry(entry({ url: 'kept' }));
    const before = localStorage.getItem(HISTORY_KEY);
    events = 0;
    expect(() => addHistoryEntry(entry({ body: 'x'.repeat(6_000_000) }))).toThrow(DOMException);
    expect(localStorage.getItem(HISTORY_KEY)).toBe(before);
    expect(events).toBe(0);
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
