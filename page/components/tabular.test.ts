import { describe, expect, it } from 'vitest';
import {
  applyColumnOptions,
  extractTabularData,
  filterRowsByColumn,
  makeRowFilter,
  type TabularData,
} from './tabular';
import { cellToText } from './tableValues';

describe('extractTabularData', () => {
  it.each([
    ['an empty text', '', 'json'],
    ['a non-JSON language', '[{"a":1}]', 'xml'],
    ['text that does not parse', '[{"a":1}', 'json'],
    ['null', 'null', 'json'],
    ['a number', '5', 'json'],
    ['an empty array', '[]', 'json'],
    ['an array of numbers', '[1,2]', 'json'],
    ['an array of texts', '["a"]', 'json'],
    ['an array with a null', '[{"a":1},null]', 'json'],
    ['an array with an array', '[{"a":1},[1]]', 'json'],
    ['an object without rows', '{"columns":[]}', 'json'],
    ['an object whose rows is not an array', '{"columns":[],"rows":{}}', 'json'],
  ] as const)('is not tabular for %s', (_name, text, language) => {
    expect(extractTabularData(text, language)).toBeNull();
  });

  it.each([
    {
      name: 'one object',
      text: '[{"a":1}]',
      data: { columnLabels: ['a'], rows: [[1]], aql: null },
    },
    {
      name: 'objects with different members',
      text: '[{"a":1},{"b":2}]',
      data: {
        columnLabels: ['a', 'b'],
        rows: [
          [1, undefined],
          [undefined, 2],
        ],
        aql: null,
      },
    },
    {
      name: 'objects with the same members in another order',
      text: '[{"a":1,"b":2},{"b":3,"a":4},{"a":5,"b":6}]',
      data: {
        columnLabels: ['a', 'b'],
        rows: [
          [1, 2],
          [4, 3],
          [5, 6],
        ],
        aql: null,
      },
    },
    {
      name: 'objects whose every member is one named like an inherited one',
      text: '[{"__proto__":{"x":1},"a":2},{"__proto__":null,"a":3}]',
      data: {
        columnLabels: ['__proto__', 'a'],
        rows: [
          [{ x: 1 }, 2],
          [null, 3],
        ],
        aql: null,
      },
    },
    {
      name: 'integer-like member names first',
      text: '[{"b":1,"2":2,"a":3}]',
      data: { columnLabels: ['2', 'b', 'a'], rows: [[2, 1, 3]], aql: null },
    },
    {
      name: 'members named like inherited ones',
      text: '[{"__proto__":1},{"constructor":2,"toString":3}]',
      data: {
        columnLabels: ['__proto__', 'constructor', 'toString'],
        rows: [
          [1, undefined, undefined],
          [undefined, 2, 3],
        ],
        aql: null,
      },
    },
    {
      name: 'a result set with name, path and neither',
      text: '{"columns":[{"name":"n","path":"/p"},{"path":"/q"},{}],"rows":[[1,2,3]]}',
      data: { columnLabels: ['n', '/q', 'Column 3'], rows: [[1, 2, 3]], aql: null },
    },
    {
      name: 'a result set with empty or non-text names and non-object columns',
      text: '{"columns":[{"name":"","path":"/p"},{"name":5},null,"x"],"rows":[]}',
      data: { columnLabels: ['/p', 'Column 2', 'Column 3', 'Column 4'], rows: [], aql: null },
    },
    {
      name: 'a result set with q',
      text: '{"q":"SELECT 1","meta":{"_executed_aql":"other"},"columns":[],"rows":[]}',
      data: { columnLabels: [], rows: [], aql: 'SELECT 1' },
    },
    {
      name: 'a result set with the executed AQL only',
      text: '{"q":"","meta":{"_executed_aql":"SELECT 2"},"columns":[],"rows":[]}',
      data: { columnLabels: [], rows: [], aql: 'SELECT 2' },
    },
    {
      name: 'a result set whose rows are not all arrays',
      text: '{"columns":[{"name":"a"}],"rows":[[1],"loose",{"k":1}]}',
      data: { columnLabels: ['a'], rows: [[1], ['loose'], [{ k: 1 }]], aql: null },
    },
  ])('reads $name', ({ text, data }) => {
    expect(extractTabularData(text, 'json')).toEqual(data);
  });
});

const data: TabularData = {
  columnLabels: ['name', 'q', 'saved', 'q'],
  rows: [
    ['Alpha', 'SELECT a', 1, 'x'],
    ['beta', 'SELECT b', 2],
  ],
  aql: null,
};

describe('applyColumnOptions', () => {
  it('returns the rows unchanged without options', () => {
    const table = applyColumnOptions(data, []);
    expect(table.rows).toBe(data.rows);
    expect(table.columnLabels).toBe(data.columnLabels);
  });

  it('hides every column of a hidden label and formats by label', () => {
    const table = applyColumnOptions(data, ['q'], { saved: (v) => `#${String(v)}` });
    expect(table).toEqual({
      columnLabels: ['name', 'saved'],
      rows: [
        ['Alpha', '#1'],
        ['beta', '#2'],
      ],
    });
  });

  it('pads short rows and never calls an inherited member as a formatter', () => {
    const table = applyColumnOptions(
      { columnLabels: ['constructor', 'b'], rows: [[1]], aql: null },
      undefined,
      {},
    );
    expect(table.rows).toEqual([[1, undefined]]);
  });
});

describe('filterRowsByColumn', () => {
  const table = {
    columnLabels: ['name', 'n'],
    rows: [
      ['Alpha', 1],
      ['beta', 12],
      [null, 2],
    ],
  };
  it.each([
    ['no column', undefined, 'a', 3],
    ['an unknown column', 'zzz', 'a', 3],
    ['blanks only', 'name', '   ', 3],
    ['a case-insensitive match', 'name', ' ALP ', 1],
    ['a number cell', 'n', '2', 2],
    ['no match', 'name', 'gamma', 0],
  ])('with %s keeps the right rows', (_name, column, text, count) => {
    expect(filterRowsByColumn(table, column, text)).toHaveLength(count);
  });
});

describe('makeRowFilter', () => {
  // The plain reading of the rule: every edit lower-cases the cells afresh.
  const reference = (rows: readonly (readonly unknown[])[], position: number, text: string) =>
    rows.filter((row) =>
      cellToText(row[position]).toLowerCase().includes(text.trim().toLowerCase()),
    );
  const table = {
    columnLabels: ['constructor', '__proto__', 'toString'],
    rows: [
      ['Alpha', { b: 'Beta' }, 1.5],
      ['ALPHABET', null, -2],
      [undefined, ['x', 'Y'], 1e21],
      ['İstanbul', { constructor: 'ctor' }, true],
      ['straße', 'STRASSE', 0],
    ],
  };

  it.each([
    ['constructor', ['al', 'ALPHA', 'a', 'i̇', 'ß', 'zz']],
    ['__proto__', ['beta', '"b"', 'x', 'Y"]', 'ctor', 'strasse', 'null']],
    ['toString', ['1', '-', 'e+21', 'TRUE', '0']],
  ])('over %s gives the rows of a fresh filter at each edit, in order', (column, edits) => {
    const filter = makeRowFilter(table, column);
    const position = table.columnLabels.indexOf(column);
    filter.prepare();
    for (const text of edits) {
      const rows = filter.rows(text);
      const expected = reference(table.rows, position, text);
      expect(rows).toHaveLength(expected.length);
      rows.forEach((row, index) => expect(row).toBe(expected[index]));
    }
    expect(filter.rows('  ')).toBe(table.rows);
  });

  it('keeps every row for a label the table does not have, even an inherited name', () => {
    const filter = makeRowFilter(table, 'hasOwnProperty');
    filter.prepare();
    expect(filter.rows('a')).toBe(table.rows);
  });
});
