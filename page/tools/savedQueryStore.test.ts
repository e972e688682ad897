import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  SAVED_QUERIES_KEY,
  SAVED_QUERY_LIMIT,
  addSavedQuery,
  deleteSavedQuery,
  readSavedQueries,
} from './savedQueryStore';

beforeEach(() => localStorage.clear());
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const stored = () => localStorage.getItem(SAVED_QUERIES_KEY);

describe('reading', () => {
  it.each([
    ['absent', null],
    ['empty', ''],
    ['an object', '{"id":"a","name":"n","query":"q"}'],
    ['a number', '42'],
    ['broken text', '[{"id":'],
  ])('reads %s as the empty library', (_label, text) => {
    if (text !== null) localStorage.setItem(SAVED_QUERIES_KEY, text);
    expect(readSavedQueries()).toEqual([]);
  });

  it('skips elements that are not objects and reads the members as text', () => {
    const good = { id: 'a', name: 'Active', query: 'SELECT e FROM EHR e', savedAt: 'x' };
    localStorage.setItem(
      SAVED_QUERIES_KEY,
      JSON.stringify([null, 7, 'text', [1], good, { id: 'b', name: 12, query: { q: 1 } }]),
    );
    expect(readSavedQueries()).toEqual([good, { id: 'b', name: '12', query: '', savedAt: '' }]);
  });

  it('gives an entry without an id one that deletes it', () => {
    localStorage.setItem(SAVED_QUERIES_KEY, JSON.stringify([{ name: 'a' }, { name: 'b' }]));
    const [first] = readSavedQueries();
    expect(deleteSavedQuery(first?.id ?? '').map((e) => e.name)).toEqual(['b']);
    expect(readSavedQueries().map((e) => e.name)).toEqual(['b']);
  });
});

describe('adding and deleting', () => {
  it('stores a new entry first, with its members in order and the time in UTC', () => {
    vi.useFakeTimers({ now: new Date('2026-12-16T10:11:12.345Z'), toFake: ['Date'] });
    addSavedQuery('Older', 'SELECT 1');
    const list = addSavedQuery('Newer', '  SELECT e\nFROM EHR e  ');
    expect(list.map((e) => e.name)).toEqual(['Newer', 'Older']);
    const [first] = JSON.parse(stored() ?? '[]') as Record<string, unknown>[];
    expect(Object.keys(first ?? {})).toEqual(['id', 'name', 'query', 'savedAt']);
    expect(first).toMatchObject({
      name: 'Newer',
      query: '  SELECT e\nFROM EHR e  ',
      savedAt: '2026-12-16T10:11:12.345Z',
    });
    expect(stored()).not.toContain('\n  ');
  });

  it('makes "aql" ids where the web view offers no UUIDs', () => {
    vi.stubGlobal('crypto', {});
    expect(addSavedQuery('n', 'q')[0]?.id).toMatch(/^aql-\d+-[0-9a-z]{1,6}$/);
  });

  it('keeps two entries of one name and drops the oldest past the limit', () => {
    for (let n = 1; n <= SAVED_QUERY_LIMIT + 1; n++)
      addSavedQuery(n > 49 ? 'same' : `q${n}`, `${n}`);
    const list = readSavedQueries();
    expect(list).toHaveLength(SAVED_QUERY_LIMIT);
    expect(list.slice(0, 2).map((e) => [e.name, e.query])).toEqual([
      ['same', '51'],
      ['same', '50'],
    ]);
    expect(list.at(-1)?.query).toBe('2');
  });

  it('deletes by id, and an unknown id changes nothing', () => {
    addSavedQuery('a', '1');
    const [b] = addSavedQuery('b', '2');
    const before = stored();
    expect(deleteSavedQuery('no-such-id')).toEqual(readSavedQueries());
    expect(stored()).toBe(before);
    expect(deleteSavedQuery(b?.id ?? '').map((e) => e.name)).toEqual(['a']);
  });

  it.each([
    ['add', () => addSavedQuery('c', '3')],
    ['delete', () => deleteSavedQuery(readSavedQueries()[0]?.id ?? '')],
  ])('lets a refused write of %s reach the caller and keeps the stored library', (_op, act) => {
    addSavedQuery('a', '1');
    const before = stored();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    });
    expect(act).toThrow('The quota has been exceeded.');
    expect(stored()).toBe(before);
  });
});
