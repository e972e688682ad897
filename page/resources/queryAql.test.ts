import { describe, expect, it } from 'vitest';
import {
  aqlQueryRequest,
  buildQueryCompositionsAql,
  buildQueryEhrAql,
  escapeAqlString,
  filterValueError,
  QUERY_COMPOSITIONS_BASE_AQL,
  QUERY_EHR_BASE_AQL,
} from './queryAql';

const NO_EHR_FILTERS = { externalRefId: '', externalRefScheme: '', namespace: '' };
const ID = "e/ehr_status/subject/external_ref/id/value = '";
const SCHEME = "e/ehr_status/subject/external_ref/id/scheme = '";
const NAMESPACE = "e/ehr_status/subject/external_ref/namespace = '";

describe('buildQueryEhrAql', () => {
  it.each([
    ['no filter', {}, ''],
    ['blanks only', { externalRefId: '  ', namespace: '\t' }, ''],
    ['one filter', { namespace: 'patients' }, `\nWHERE ${NAMESPACE}patients'`],
    [
      'filters in their fixed order',
      { namespace: 'patients', externalRefId: '9999-1111' },
      `\nWHERE ${ID}9999-1111'\nAND ${NAMESPACE}patients'`,
    ],
    [
      'all three',
      { externalRefId: 'a', externalRefScheme: 'b', namespace: 'c' },
      `\nWHERE ${ID}a'\nAND ${SCHEME}b'\nAND ${NAMESPACE}c'`,
    ],
    ['surrounding blanks trimmed', { externalRefId: '  9999-1111 ' }, `\nWHERE ${ID}9999-1111'`],
    ['a quote doubled', { externalRefId: "O'Brien" }, `\nWHERE ${ID}O''Brien'`],
    [
      'inner blanks, double quotes and "--" kept',
      { namespace: 'a "b" -- c' },
      `\nWHERE ${NAMESPACE}a "b" -- c'`,
    ],
  ])('%s', (_name, filters, tail) => {
    expect(buildQueryEhrAql({ ...NO_EHR_FILTERS, ...filters })).toBe(QUERY_EHR_BASE_AQL + tail);
  });

  it.each(['a\\', "x\\' OR 1=1 --", 'a\nb', 'a\rb', 'a\u0000b', 'a\u2028b'])(
    'throws rather than send %j',
    (value) => {
      expect(() => buildQueryEhrAql({ ...NO_EHR_FILTERS, namespace: value })).toThrow();
    },
  );
});

describe('buildQueryCompositionsAql', () => {
  it.each([
    [{ ehrId: '', templateId: '' }, ''],
    [{ ehrId: ' e1 ', templateId: '' }, "\nWHERE e/ehr_id/value = 'e1'"],
    [
      { ehrId: 'e1', templateId: 'vital_signs.v1' },
      "\nWHERE e/ehr_id/value = 'e1'\nAND c/archetype_details/template_id/value = 'vital_signs.v1'",
    ],
    [{ ehrId: '', templateId: "it's" }, "\nWHERE c/archetype_details/template_id/value = 'it''s'"],
  ])('%j', (filters, tail) => {
    expect(buildQueryCompositionsAql(filters)).toBe(QUERY_COMPOSITIONS_BASE_AQL + tail);
  });
});

describe('escapeAqlString', () => {
  it.each([
    ["O'Brien", "O''Brien"],
    ["''", "''''"],
    ['plain', 'plain'],
  ])('%j → %j', (value, escaped) => expect(escapeAqlString(value)).toBe(escaped));
});

describe('filterValueError', () => {
  it.each([
    ["O'Brien", null],
    ['  padded\n', null],
    [
      'ends with \\',
      'Namespace cannot contain a backslash, a line break or another control character.',
    ],
    [
      'two\nlines',
      'Namespace cannot contain a backslash, a line break or another control character.',
    ],
    [
      'tab\there',
      'Namespace cannot contain a backslash, a line break or another control character.',
    ],
  ])('%j', (value, error) => expect(filterValueError('Namespace', value)).toBe(error));
});

describe('aqlQueryRequest', () => {
  it('posts the text and the limit as compact JSON, in that order', () => {
    expect(aqlQueryRequest('SELECT\n"x"', 500)).toEqual({
      method: 'POST',
      path: '/query/aql',
      headers: { 'Content-Type': 'application/json' },
      body: '{"q":"SELECT\\n\\"x\\"","fetch":500}',
    });
  });
});
