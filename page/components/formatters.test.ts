import { describe, expect, it } from 'vitest';
import {
  extractAqlParameters,
  formatAql,
  formatJson,
  formatXml,
  maskStringLiterals,
  splitAqlClauses,
  splitTopLevel,
} from './formatters';

const lines = (...l: string[]) => l.join('\n');

describe('formatXml', () => {
  it.each([
    ['an empty text unchanged', '', ''],
    ['a blank text unchanged', '  \n\t ', '  \n\t '],
    ['text without tags, trimmed per line, blank lines gone', '  a \r\n\n  b  ', lines('a', 'b')],
    [
      'the nested example over four lines',
      '<a><b x="1">t</b><c/></a>',
      lines('<a>', '  <b x="1">t</b>', '  <c/>', '</a>'),
    ],
    [
      'declarations, comments and CDATA at the current depth',
      '<?xml version="1.0"?><a><!-- note --><![CDATA[x]]><b/></a>',
      lines('<?xml version="1.0"?>', '<a>', '  <!-- note -->', '  <![CDATA[x]]>', '  <b/>', '</a>'),
    ],
    [
      'a start tag followed by text, which does not raise the depth',
      '<r><a>text\n</a><b/></r>',
      lines('<r>', '  <a>text', '</a>', '<b/>', '</r>'),
    ],
    ['a closing tag never below depth 0', '</x></y><z/>', lines('</x>', '</y>', '<z/>')],
  ])('formats %s', (_name, input, expected) => {
    expect(formatXml(input)).toBe(expected);
  });

  it('leaves formatted text unchanged', () => {
    const once = formatXml('<a><b><c>1</c><d a="x"/></b><!--c--></a>');
    expect(formatXml(once)).toBe(once);
  });
});

describe('formatJson', () => {
  it.each([
    ['a lone number', '5', '5'],
    [
      'numbers in shortest form',
      '[1.0, 1e2, 1e21, 1.5E-7, -0]',
      lines('[', '  1,', '  100,', '  1e+21,', '  1.5e-7,', '  0', ']'),
    ],
    ['empty containers', '{"a":{},"b":[]}', lines('{', '  "a": {},', '  "b": []', '}')],
    ['array-index names first', '{"b":1,"1":2}', lines('{', '  "1": 2,', '  "b": 1', '}')],
    [
      'a repeated name at its first place with its last value',
      '{"a":1,"b":2,"a":3}',
      lines('{', '  "a": 3,', '  "b": 2', '}'),
    ],
    ['string escapes', '"\\u0001\\t/\\u00e9\\ud800"', '"\\u0001\\t/é\\ud800"'],
  ])('writes %s', (_name, input, expected) => {
    expect(formatJson(input)).toBe(expected);
  });

  it.each([
    ['an empty text', ''],
    ['a trailing comma', '[1,]'],
    ['two values', '1 2'],
    ['a comment', '{} // x'],
  ])('fails on %s', (_name, input) => {
    expect(() => formatJson(input)).toThrow(SyntaxError);
  });
});

describe('maskStringLiterals', () => {
  it.each([
    ['both quote kinds', `a 'b' "c"`, 'a \u0001\u0001\u0001 \u0001\u0001\u0001'],
    ['an escaped quote inside', `'a\\'b' x`, '\u0001\u0001\u0001\u0001\u0001\u0001 x'],
    ['an unclosed quote left alone', `x 'y`, `x 'y`],
    // The first quote opens nothing, so the second one opens "' '" and the last stays open.
    [
      'a backslash before a line break ending nothing',
      `'a\\\nb' 'c'`,
      `'a\\\nb\u0001\u0001\u0001c'`,
    ],
  ])('masks %s keeping positions', (_name, input, expected) => {
    expect(maskStringLiterals(input)).toBe(expected);
    expect(maskStringLiterals(input)).toHaveLength(input.length);
  });
});

describe('splitTopLevel and splitAqlClauses', () => {
  it('splits only outside literals and brackets', () => {
    expect(splitTopLevel(`a, f(b, c), 'd, e', [x, y],, z`, /,/)).toEqual([
      { text: 'a', precedingSeparator: null },
      { text: 'f(b, c)', precedingSeparator: null },
      { text: `'d, e'`, precedingSeparator: null },
      { text: '[x, y]', precedingSeparator: null },
      { text: 'z', precedingSeparator: null },
    ]);
  });

  it('names the captured separator in upper case', () => {
    expect(
      splitTopLevel('a and b Or c', /\s+(AND|OR)\s+/i).map((p) => p.precedingSeparator),
    ).toEqual([null, 'AND', 'OR']);
  });

  it.each([
    ['a keyword inside a literal', `select 'from x' from EHR e`, ['SELECT', 'FROM']],
    ['a keyword inside brackets', 'select (select 1) from e', ['SELECT', 'FROM']],
    ['a keyword inside a longer word', 'select SELECTED, from_x from e', ['SELECT', 'FROM']],
    ['order by with several blanks', 'select a order \t by a', ['SELECT', 'ORDER BY']],
    ['a keyword inside a comment', 'select a -- from here\nfrom e', ['SELECT', 'FROM']],
  ])('ignores %s', (_name, input, keywords) => {
    expect(splitAqlClauses(input).map((c) => c.keyword)).toEqual(keywords);
  });
});

const WORKED_INPUT =
  "select e/ehr_id/value as id, count(c/uid/value) from EHR e contains COMPOSITION c[openEHR-EHR-COMPOSITION.encounter.v1] where e/ehr_id/value = $ehrId and (c/name/value = 'a, b' or c/name/value = 'x') order   by id desc limit 10 offset 20";
const WORKED_OUTPUT = lines(
  'SELECT',
  'e/ehr_id/value as id,',
  'count(c/uid/value)',
  'FROM EHR e',
  'CONTAINS COMPOSITION c[openEHR-EHR-COMPOSITION.encounter.v1]',
  'WHERE e/ehr_id/value = $ehrId',
  "AND (c/name/value = 'a, b' or c/name/value = 'x')",
  'ORDER BY id desc',
  'LIMIT 10',
  'OFFSET 20',
);

describe('formatAql', () => {
  it.each([
    ['the worked example', WORKED_INPUT, WORKED_OUTPUT],
    ['a blank text unchanged', '  \n ', '  \n '],
    ['a text without keywords, trimmed', '  just words \n', 'just words'],
    [
      'empty select items dropped',
      'SELECT a,,b FROM EHR e',
      lines('SELECT', 'a,', 'b', 'FROM EHR e'),
    ],
    ['a select with an empty body', 'SELECT FROM EHR e', lines('SELECT', 'FROM EHR e')],
    [
      'a bracketed containment split only outside the brackets',
      'select c from EHR e contains (COMPOSITION c and OBSERVATION o)',
      lines('SELECT', 'c', 'FROM EHR e', 'CONTAINS (COMPOSITION c and OBSERVATION o)'),
    ],
    [
      'a leading comment kept on top',
      '-- latest compositions\nselect c from EHR e',
      lines('-- latest compositions', 'SELECT', 'c', 'FROM EHR e'),
    ],
    [
      'a commented-out condition kept as a comment',
      'select e from EHR e where a = 1 -- and b = 2\nand c = 3',
      lines('SELECT', 'e', 'FROM EHR e', 'WHERE a = 1 -- and b = 2', 'AND c = 3'),
    ],
    [
      'a comment holding a keyword and a quote',
      "select a -- don't from here\nfrom EHR e",
      lines('SELECT', "a -- don't from here", 'FROM EHR e'),
    ],
    [
      'a comment after a select item, with the comma kept out of it',
      'select a -- first\n, b from EHR e',
      lines('SELECT', 'a,', '-- first', 'b', 'FROM EHR e'),
    ],
    [
      'a comment between select items',
      'select a, -- second\n b from EHR e',
      lines('SELECT', 'a,', '-- second\n b', 'FROM EHR e'),
    ],
    [
      'a comment inside a literal is text',
      "select '--x' from e",
      lines('SELECT', "'--x'", 'FROM e'),
    ],
  ])('formats %s', (_name, input, expected) => {
    expect(formatAql(input)).toBe(expected);
  });

  it.each([
    ['the worked example', WORKED_INPUT],
    [
      'comments everywhere',
      '-- top\nselect a -- one\n, b, -- two\n c from EHR e -- x\nwhere a = 1 -- or 1 = 1\n or b = 2 limit 5 -- end',
    ],
    ['a comment-only select item', 'select a, -- gone\n, b from e'],
  ])('changes nothing when formatting %s a second time', (_name, input) => {
    const once = formatAql(input);
    expect(formatAql(once)).toBe(once);
  });

  it('never moves code into a comment', () => {
    const query = 'select a -- first\n, b, c -- third\n from EHR e where x = 1 -- note\n and y = 2';
    const code = (text: string) =>
      text
        .split('\n')
        .map((l) => l.replace(/--.*$/, ''))
        .join(' ')
        .replace(/\s+/g, '');
    expect(code(formatAql(query)).toUpperCase()).toBe(code(query).toUpperCase());
  });
});

describe('extractAqlParameters', () => {
  it('finds the worked list of parameters', () => {
    const where = [
      'e/ehr_id/value = $ehrId',
      'c/name/value = :name',
      'x = $ehrId',
      "t = '$inQuotes'",
      'u = a:b',
      'v = $_x',
      'w = 12:30',
    ].join(' AND ');
    expect(extractAqlParameters(`SELECT e FROM EHR e WHERE ${where}`)).toEqual([
      'ehrId',
      'name',
      '_x',
    ]);
  });

  it.each([
    ['no parameters', 'SELECT e FROM EHR e', []],
    ['a parameter inside a comment', 'SELECT e FROM EHR e -- $later', []],
    [
      'parameters around a comment line',
      "SELECT e FROM EHR e\n-- WHERE x = $old\nWHERE y = $new AND z = '--' AND w = :w",
      ['new', 'w'],
    ],
    ['a comment that starts inside a literal', "x = '-- $a' AND y = $b -- $c", ['b']],
    ['a doubled colon', 'x = a::b and y = ::c', []],
    ['parameters inside brackets and literals with escapes', `f($a, 'x\\'$b', $c)`, ['a', 'c']],
  ])('handles %s', (_name, input, expected) => {
    expect(extractAqlParameters(input)).toEqual(expected);
  });
});

describe('long hostile texts', () => {
  // Texts that were once read again from every quote or blank; each is read in one pass now.
  const N = 100_000;
  const escapedQuotes = "\\'".repeat(N);

  it.each([
    [
      'an unclosed literal of escaped quotes',
      `SELECT e FROM EHR e WHERE x = '${escapedQuotes}`,
      lines('SELECT', 'e', 'FROM EHR e', `WHERE x = '${escapedQuotes}`),
    ],
    [
      'a closed literal of escaped quotes holding a keyword',
      `SELECT e FROM EHR e WHERE x = '${escapedQuotes} AND y' AND z`,
      lines('SELECT', 'e', 'FROM EHR e', `WHERE x = '${escapedQuotes} AND y'`, 'AND z'),
    ],
    [
      'a run of blanks that no keyword ends',
      `SELECT a FROM EHR e WHERE x${' '.repeat(N)}y`,
      lines('SELECT', 'a', 'FROM EHR e', `WHERE x${' '.repeat(N)}y`),
    ],
    [
      'a run of blanks before AND and CONTAINS',
      `SELECT a FROM EHR e${' '.repeat(N)}CONTAINS c WHERE x${' '.repeat(N)}AND y`,
      lines('SELECT', 'a', 'FROM EHR e', 'CONTAINS c', 'WHERE x', 'AND y'),
    ],
  ])('formatAql keeps %s', (_name, query, formatted) => {
    expect(formatAql(query)).toBe(formatted);
  });

  it.each([
    ['inside a literal that never closes', `'${"\\'$p".repeat(N)}`, ['p']],
    ['inside a closed literal', `'${"\\'$p".repeat(N)}' $q`, ['q']],
  ])('extractAqlParameters reads a parameter %s', (_name, query, names) => {
    expect(extractAqlParameters(query)).toEqual(names);
  });

  it('formatXml stops deepening the indentation past its limit', () => {
    const out = formatXml(`${'<a>'.repeat(N / 10)}x${'</a>'.repeat(N / 10)}`).split('\n');
    expect(out[10]).toBe(`${' '.repeat(20)}<a>`);
    expect(out[64]).toBe(`${' '.repeat(128)}<a>`);
    expect(out[N / 10 - 1]).toBe(`${' '.repeat(128)}<a>x</a>`);
    expect(out.at(-1)).toBe('</a>');
  });
});
