import { describe, expect, it } from 'vitest';
import { formatAql } from '../components/formatters';
import {
  formatSavedTime,
  lookUpQueryText,
  queryTextLookup,
  queryTextOfReply,
  rowQueryPair,
} from './storedQueryText';

const Q = 'select e/ehr_id/value from EHR e where e/ehr_id/value = $id';

describe('queryTextOfReply', () => {
  it('formats the q of a JSON object reply', () => {
    expect(queryTextOfReply(JSON.stringify({ name: 'n', q: Q }), 'json')).toBe(formatAql(Q));
  });

  it.each([
    ['no reply', null, 'json'],
    ['an empty reply', '', 'json'],
    ['an XML reply', `<query><q>${Q}</q></query>`, 'xml'],
    ['JSON text shown as plain text', JSON.stringify({ q: Q }), 'text'],
    ['an object without q', '{"name":"n"}', 'json'],
    ['a q that is not a text', '{"q":42}', 'json'],
    ['an array', JSON.stringify([{ q: Q }]), 'json'],
    ['broken JSON', '{"q":', 'json'],
  ] as const)('gives none for %s', (_case, response, language) => {
    expect(queryTextOfReply(response, language)).toBeNull();
  });
});

describe('queryTextLookup', () => {
  it('keeps the well-formed elements by name and version and skips the rest', () => {
    const lookup = queryTextLookup(
      JSON.stringify([
        { name: 'a', version: '1.0.0', q: 'SELECT 1' },
        { name: 'a', version: '1.0.1', q: 'SELECT 2' },
        { name: 'b', version: '1.0.0' },
        { name: 'c', version: 1, q: 'SELECT 3' },
        null,
        'text',
      ]),
    );
    expect(lookUpQueryText(lookup, { name: 'a', version: '1.0.1' })).toBe('SELECT 2');
    expect(lookUpQueryText(lookup, { name: 'a', version: '1.0.0' })).toBe('SELECT 1');
    expect(lookUpQueryText(lookup, { name: 'b', version: '1.0.0' })).toBe('');
    expect(lookUpQueryText(lookup, { name: 'c', version: '1' })).toBe('');
  });

  it('keeps names and versions that hold the separator of another pair apart', () => {
    const lookup = queryTextLookup(
      JSON.stringify([
        { name: 'a,b', version: 'c', q: 'first' },
        { name: 'a', version: 'b,c', q: 'second' },
      ]),
    );
    expect(lookUpQueryText(lookup, { name: 'a,b', version: 'c' })).toBe('first');
    expect(lookUpQueryText(lookup, { name: 'a', version: 'b,c' })).toBe('second');
  });

  it.each([null, '', '{"name":"a","version":"1","q":"x"}', 'not json'])(
    'is empty for %j',
    (response) => {
      expect(lookUpQueryText(queryTextLookup(response), { name: 'a', version: '1' })).toBe('');
    },
  );
});

describe('rowQueryPair', () => {
  it.each([
    [
      { name: 'a', version: '1.0.0' },
      { name: 'a', version: '1.0.0' },
    ],
    [{ name: null }, { name: '', version: '' }],
    [
      { name: 7, version: 2 },
      { name: '7', version: '2' },
    ],
  ])('%j gives %j', (row, pair) => {
    expect(rowQueryPair(row)).toEqual(pair);
  });
});

describe('formatSavedTime', () => {
  it('shows a stored time as the local date and time with seconds', () => {
    const saved = '2024-03-05T14:07:09.000Z';
    expect(formatSavedTime(saved)).toBe(new Date(saved).toLocaleString());
    expect(formatSavedTime(saved)).toMatch(/\d{1,2}:\d{2}:\d{2}/);
  });

  it.each([42, null, undefined, { at: 1 }, 'yesterday', '1.0.0', '2024-13-45T99:99:99Z', ''])(
    'leaves %j unchanged',
    (value) => {
      expect(formatSavedTime(value)).toBe(value);
    },
  );
});
