import { describe, expect, it } from 'vitest';
import { parseRevisionHistory, revisionRowFromRecord, unwrapValue } from './revisionHistory';

describe('unwrapValue', () => {
  it.each([
    [undefined, ''],
    [null, ''],
    ['creation', 'creation'],
    [{ value: 'creation', code_string: '249' }, 'creation'],
    [{ value: { value: { value: 'deep' } } }, 'deep'],
    [{ value: null }, ''],
    [{ value: 7 }, '7'],
    [42, '42'],
    [false, 'false'],
    [[1, 'a'], '[1,"a"]'],
    [{ code: 'x', n: 1 }, '{"code":"x","n":1}'],
  ])('%j reads as %j', (value, text) => {
    expect(unwrapValue(value)).toBe(text);
  });

  it.each([
    ['wrappers', `${'{"value":'.repeat(100_000)}"deep"${'}'.repeat(100_000)}`, 'deep'],
    ['lists', `{"value":${'['.repeat(100_000)}${']'.repeat(100_000)}}`, null],
  ])('reads %s nested 100,000 levels deep as their text', (_name, json, text) => {
    const expected = text ?? json.slice('{"value":'.length, -1);
    expect(unwrapValue(JSON.parse(json)) === expected).toBe(true);
  });
});

const ITEMS = [
  {
    version_id: { value: 'v1::cdr::1' },
    audits: [
      {
        change_type: { value: 'creation', defining_code: { code_string: '249' } },
        time_committed: { value: 't1' },
      },
    ],
  },
  {
    version_id: 'v1::cdr::2',
    audits: [
      { change_type: 'modification', time_committed: 't2' },
      { change_type: 'attestation', time_committed: 't3' },
    ],
  },
];

const ROWS = [
  { version_id: 'v1::cdr::1', change_type: 'creation', time_committed: 't1' },
  { version_id: 'v1::cdr::2', change_type: 'modification', time_committed: 't2' },
  { version_id: 'v1::cdr::2', change_type: 'attestation', time_committed: 't3' },
];

describe('parseRevisionHistory', () => {
  it.each([
    ['a bare array', ITEMS],
    ['an object with items', { items: ITEMS, extra: true }],
  ])('reads %s into one row per audit', (_case, value) => {
    expect(parseRevisionHistory(JSON.stringify(value), 'json')).toEqual(ROWS);
  });

  it('takes the parsed value when the caller has it', () => {
    expect(parseRevisionHistory('[]', 'json', ITEMS)).toEqual(ROWS);
  });

  it('skips what is not an object, item by item and audit by audit', () => {
    const value = [
      null,
      'text',
      [{ version_id: 'in an array' }],
      { version_id: 'no audits' },
      { version_id: 'audits not a list', audits: { change_type: 'x' } },
      { version_id: 42, audits: [7, null, {}, { change_type: { code: 'c' } }] },
    ];
    expect(parseRevisionHistory(JSON.stringify(value), 'json')).toEqual([
      { version_id: '42', change_type: '', time_committed: '' },
      { version_id: '42', change_type: '{"code":"c"}', time_committed: '' },
    ]);
  });

  it.each([
    ['an empty array', '[]'],
    ['empty items', '{"items":[]}'],
  ])('gives an empty list for %s', (_case, text) => {
    expect(parseRevisionHistory(text, 'json')).toEqual([]);
  });

  it.each([
    ['no response', null, 'json'],
    ['an empty response', '', 'json'],
    ['a response in XML', '<items/>', 'xml'],
    ['JSON shown as text', '[]', 'text'],
    ['text that is no JSON', '{"items": [', 'json'],
    ['an object without items', '{"message":"not found"}', 'json'],
    ['items that are no list', '{"items":{}}', 'json'],
    ['a number', '3', 'json'],
    ['null', 'null', 'json'],
  ] as const)('gives null for %s', (_case, response, language) => {
    expect(parseRevisionHistory(response, language)).toBeNull();
  });
});

describe('revisionRowFromRecord', () => {
  it('reads missing and null cells as empty texts', () => {
    expect(revisionRowFromRecord({ version_id: null, change_type: 'creation' })).toEqual({
      version_id: '',
      change_type: 'creation',
      time_committed: '',
    });
  });
});
