import { describe, expect, it } from 'vitest';
import { buildDisplayList, toRowRecord } from './displayList';

const columns = ['name', 'version', 'n'];
const rows = [
  ['b', '1.9', 0],
  [null, '1', 1],
  ['a', '2', 2],
  ['b', '1.10', 3],
  ['', '1', 4],
  ['b', '1.9', 5],
  ['a'],
];

const shape = (items: ReturnType<typeof buildDisplayList>) =>
  items.map((item) => (item.type === 'group' ? `${item.label}(${item.count})` : item.rowIndex));

describe('buildDisplayList', () => {
  it.each([
    {
      name: 'no group column',
      group: undefined,
      sort: undefined,
      collapsed: [],
      list: [0, 1, 2, 3, 4, 5, 6],
    },
    {
      name: 'an unknown group column',
      group: 'zzz',
      sort: 'version',
      collapsed: [],
      list: [0, 1, 2, 3, 4, 5, 6],
    },
    {
      name: 'groups in order of first appearance, null and empty sharing "(none)"',
      group: 'name',
      sort: undefined,
      collapsed: [],
      list: ['b(3)', 0, 3, 5, '(none)(2)', 1, 4, 'a(2)', 2, 6],
    },
    {
      name: 'versions newest first, ties in input order',
      group: 'name',
      sort: 'version',
      collapsed: [],
      list: ['b(3)', 3, 0, 5, '(none)(2)', 1, 4, 'a(2)', 2, 6],
    },
    {
      name: 'collapsed groups',
      group: 'name',
      sort: undefined,
      collapsed: ['b', ''],
      list: ['b(3)', '(none)(2)', 'a(2)', 2, 6],
    },
  ])('$name', ({ group, sort, collapsed, list }) => {
    expect(shape(buildDisplayList(columns, rows, group, sort, new Set(collapsed)))).toEqual(list);
  });
});

describe('toRowRecord', () => {
  it('keeps the later column of a repeated label and reads no inherited values', () => {
    const record = toRowRecord(['a', 'a', '__proto__', 'constructor', 'x'], [1, 2, 'p', 'c']);
    expect(record.a).toBe(2);
    expect(Object.getPrototypeOf(record)).toBe(Object.prototype);
    expect(Object.hasOwn(record, '__proto__')).toBe(true);
    expect(Object.getOwnPropertyDescriptor(record, '__proto__')?.value).toBe('p');
    expect(record.constructor).toBe('c');
    expect(record.x).toBeUndefined();
  });

  it('treats a row that is not an array as one cell', () => {
    expect(toRowRecord(['a', 'b'], 'loose')).toEqual({ a: 'loose', b: undefined });
  });
});
