import { markupText } from '../test/markupText';
import { describe, expect, it } from 'vitest';
import {
  escapeHtml,
  highlightTokens,
  highlightAql,
  highlightCode,
  highlightJson,
  highlightXml,
  TOKEN_THEME,
  type TokenKind,
} from './highlight';
import type { CodeLanguage } from './types';

/** The tokens of highlighted HTML as [kind, text] pairs, plain runs as ['plain', text]. */
function tokens(html: string): Array<[string, string]> {
  const kindOf = new Map(Object.entries(TOKEN_THEME).map(([kind, s]) => [s.className, kind]));
  const template = document.createElement('template');
  template.innerHTML = html;
  return [...template.content.childNodes].map((node) =>
    node instanceof HTMLSpanElement
      ? [kindOf.get(node.className) ?? node.className, node.textContent ?? '']
      : ['plain', node.textContent ?? ''],
  );
}

const coloured = (html: string) => tokens(html).filter(([kind]) => kind !== 'plain');

const unescape = markupText;

const HOSTILE = `<img src=x onerror="alert(1)">`;

describe('escapeHtml', () => {
  it('replaces the five characters, the ampersand first', () => {
    expect(escapeHtml(`a&b<c>d"e'f &amp;\n`)).toBe('a&amp;b&lt;c&gt;d&quot;e&#39;f &amp;amp;\n');
  });
});

describe('highlightJson', () => {
  it.each<[string, string, Array<[TokenKind, string]>]>([
    [
      'a key with blanks before its colon',
      '{"a" :1}',
      [
        ['jsonKey', '"a" :'],
        ['jsonNumber', '1'],
      ],
    ],
    [
      'a string value before a comma',
      '["x",2]',
      [
        ['jsonString', '"x"'],
        ['jsonNumber', '2'],
      ],
    ],
    ['one signed number with exponent', '-1.5e3', [['jsonNumber', '-1.5e3']]],
    ['a literal inside a string', '"is true"', [['jsonString', '"is true"']]],
    [
      'escaped quotes inside a string',
      '"a\\"b" null',
      [
        ['jsonString', '"a\\"b"'],
        ['jsonLiteral', 'null'],
      ],
    ],
    ['literals only at word boundaries', 'nullx true', [['jsonLiteral', 'true']]],
    ['an escaped line break inside a string', '"a\\\nb"', [['jsonString', '"a\\\nb"']]],
    ['a bad escape ending no string', '"a\\ub" 1', [['jsonNumber', '1']]],
  ])('colours %s', (_name, input, expected) => {
    expect(coloured(highlightJson(input))).toEqual(expected);
  });
});

describe('highlightXml', () => {
  it('colours the end tag name but not its brackets', () => {
    expect(tokens(highlightXml('</a:b>'))).toEqual([
      ['plain', '</'],
      ['xmlTag', 'a:b'],
      ['plain', '>'],
    ]);
  });

  it('colours attributes, wherever they stand', () => {
    expect(coloured(highlightXml(`<?xml version="1.0"?><e k='v'>n="m"</e>`))).toEqual([
      ['xmlAttrName', 'version'],
      ['xmlAttrValue', '"1.0"'],
      ['xmlTag', 'e'],
      ['xmlAttrName', 'k'],
      ['xmlAttrValue', "'v'"],
      ['xmlAttrName', 'n'],
      ['xmlAttrValue', '"m"'],
      ['xmlTag', 'e'],
    ]);
  });

  it('makes one token of a comment over three lines', () => {
    expect(coloured(highlightXml('<!-- a\n<b>\nc -->'))).toEqual([
      ['xmlComment', '<!-- a\n<b>\nc -->'],
    ]);
  });
});

describe('highlightAql', () => {
  it('colours the worked example line', () => {
    const html = highlightAql(
      'select count(e/ehr_id/value) from EHR e where x > 1.5 and y = $p -- note',
    );
    expect(coloured(html)).toEqual([
      ['aqlKeyword', 'select'],
      ['aqlFunction', 'count'],
      ['aqlKeyword', 'from'],
      ['aqlKeyword', 'where'],
      ['aqlNumber', '1.5'],
      ['aqlKeyword', 'and'],
      ['aqlParameter', '$p'],
      ['aqlComment', '-- note'],
    ]);
  });

  it.each<[string, string, Array<[TokenKind, string]>]>([
    [
      'count as an alias',
      'select x as count',
      [
        ['aqlKeyword', 'select'],
        ['aqlKeyword', 'as'],
        ['aqlFunction', 'count'],
      ],
    ],
    [
      'only $ parameters starting with a letter',
      'a = :ehrId or b = $_x or c = $ehrId',
      [
        ['aqlKeyword', 'or'],
        ['aqlKeyword', 'or'],
        ['aqlParameter', '$ehrId'],
      ],
    ],
    ['"--" inside a literal', `x = 'a -- b'`, [['aqlString', `'a -- b'`]]],
    ['a quote after "--"', `x -- it's`, [['aqlComment', `-- it's`]]],
    ['a backslash before a line break ending no literal', "x = 'a\\\nb'", []],
    ['whole words only', 'LATEST_VERSION SELECTED nowx', [['aqlKeyword', 'LATEST_VERSION']]],
  ])('handles %s', (_name, input, expected) => {
    expect(coloured(highlightAql(input))).toEqual(expected);
  });
});

describe('hostile text', () => {
  // One case per token kind: the markup must show the text, never become an element.
  it.each([
    ['json', `{"${HOSTILE}": "${HOSTILE.replace(/"/g, '\\"')}"}`],
    ['json', `[${HOSTILE}, "</span><script>x</script>"]`],
    ['xml', `<a title="${HOSTILE.replace(/"/g, "'")}">${HOSTILE}<!-- ${HOSTILE} --></a>`],
    ['xml', `<x a='<script>alert(1)</script>'/>`],
    ['aql', `select '${HOSTILE}' , "${HOSTILE.replace(/"/g, "'")}" -- ${HOSTILE}\nfrom e`],
    ['aql', `where $p<img and count<script>`],
    ['text', HOSTILE],
  ])('%s shows %s as text', (language, input) => {
    const html = highlightCode(input, language);
    const template = document.createElement('template');
    template.innerHTML = html;
    const elements = [...template.content.querySelectorAll('*')];
    expect(
      elements.every((e) => e.tagName === 'SPAN' && e.getAttributeNames().join() === 'class'),
    ).toBe(true);
    expect(template.content.textContent).toBe(input);
  });
});

describe('highlighting keeps the text', () => {
  const FRAGMENTS = [
    '"',
    "'",
    '\\',
    '\\"',
    '\\u00e9',
    '<',
    '</',
    '>',
    '/>',
    '&',
    '&amp;',
    '<!--',
    '-->',
    '--',
    '=',
    ':',
    '$',
    '$a',
    ':b',
    'true',
    'null',
    'select',
    'count',
    'a_b',
    '-1.5e3',
    '12',
    ' ',
    '\n',
    '\r\n',
    '\t',
    '{',
    '}',
    '[',
    ']',
    '(',
    ')',
    ',',
    'é',
    '<img src=x onerror=alert(1)>',
  ];

  // A fixed seed keeps the generated cases the same from run to run.
  function* randomTexts(seed: number, count: number): Generator<string> {
    let state = seed;
    const next = () => {
      state = (state * 1103515245 + 12345) % 2147483648;
      return state;
    };
    for (let n = 0; n < count; n += 1) {
      let text = '';
      const length = next() % 40;
      for (let i = 0; i < length; i += 1) text += FRAGMENTS[next() % FRAGMENTS.length];
      yield text;
    }
  }

  // The token rules written plainly through highlightTokens, for comparison with the fast loop.
  const cls = (kind: TokenKind) => TOKEN_THEME[kind].className;
  const wrapAs = (kind: TokenKind, text: string) =>
    `<span class="${cls(kind)}">${escapeHtml(text)}</span>`;
  const REFERENCE: Record<string, (text: string) => string> = {
    json: (text) =>
      highlightTokens(
        text,
        /("(?:\\u[0-9a-fA-F]{4}|\\[^u]|[^\\"])*")(\s*:)?|\b(?:true|false|null)\b|-?\d+(?:\.\d*)?(?:[eE][+-]?\d+)?/,
        (m) =>
          m[1] !== undefined
            ? wrapAs(m[2] === undefined ? 'jsonString' : 'jsonKey', m[0])
            : wrapAs(/^[tfn]/.test(m[0]) ? 'jsonLiteral' : 'jsonNumber', m[0]),
      ),
    aql: (text) =>
      highlightTokens(
        text,
        /(--[^\r\n]*)|('(?:\\[^\r\n]|[^'\\])*'|"(?:\\[^\r\n]|[^"\\])*")|(\$[A-Za-z]\w*)|(\b\d+(?:\.\d+)?(?:[eE][+-]?\d+)?\b)|\b[A-Za-z_]\w*\b/,
        (m) => {
          if (m[1] !== undefined) return wrapAs('aqlComment', m[0]);
          if (m[2] !== undefined) return wrapAs('aqlString', m[0]);
          if (m[3] !== undefined) return wrapAs('aqlParameter', m[0]);
          if (m[4] !== undefined) return wrapAs('aqlNumber', m[0]);
          return highlightAql(m[0]);
        },
      ),
  };

  it.each(['json', 'aql'])(
    '%s: the fast loop gives what the plain token rules give',
    (language) => {
      for (const text of randomTexts(11, 400)) {
        expect(highlightCode(text, language)).toBe(REFERENCE[language]!(text));
      }
    },
  );

  it.each(['json', 'xml', 'aql', 'text'])(
    '%s: stripping tags and unescaping gives the input back',
    (language) => {
      for (const text of randomTexts(7, 400)) {
        const html = highlightCode(text, language);
        expect(unescape(html)).toBe(text);
        expect(html.split('\n').length).toBe(text.split('\n').length);
        expect(html.replace(/<\/?span[^>]*>/g, '')).not.toMatch(/[<>"']/);
      }
    },
  );
});

describe('long hostile texts', () => {
  // Texts that a highlighter once read again from every quote or letter, so that its time grew
  // with the square of their length; each is read in one pass now.
  const N = 100_000;
  const open: Array<[string, CodeLanguage, string]> = [
    ['an unclosed JSON string of escaped quotes', 'json', `"${'\\"'.repeat(N)}`],
    ['quotes and backslashes in JSON', 'json', '"\\'.repeat(N)],
    ['one long XML word', 'xml', 'a'.repeat(2 * N)],
    ['XML names after digits, no "=" anywhere', 'xml', '1-a.b:c_'.repeat(N / 4)],
    ['unclosed XML comments', 'xml', '<!--'.repeat(N / 2)],
    ["an unclosed AQL '…' of escaped quotes", 'aql', `'${"\\'".repeat(N)}`],
    ['an unclosed AQL "…" of escaped quotes', 'aql', `"${'\\"'.repeat(N)}`],
    ['both AQL quotes, escaped and unclosed', 'aql', `'"${'\\\'\\"'.repeat(N / 2)}`],
  ];

  it.each(open)('%s is only escaped', (_name, language, text) => {
    expect(highlightCode(text, language)).toBe(escapeHtml(text));
  });

  it.each<[string, CodeLanguage, string, Array<[TokenKind, string]>]>([
    [
      'a JSON string of escaped quotes, closed',
      'json',
      `"${'\\"'.repeat(N)}" 1`,
      [
        ['jsonString', `"${'\\"'.repeat(N)}"`],
        ['jsonNumber', '1'],
      ],
    ],
    [
      'a JSON string closed after an unclosed one',
      'json',
      `"${'\\"'.repeat(N)}\\u"k":`,
      [['jsonKey', '"k":']],
    ],
    [
      'an AQL literal of escaped quotes, closed',
      'aql',
      `'${"\\'".repeat(N)}' and`,
      [
        ['aqlString', `'${"\\'".repeat(N)}'`],
        ['aqlKeyword', 'and'],
      ],
    ],
    [
      'a long XML word ending as an attribute',
      'xml',
      `1.${'a'.repeat(2 * N)}="v"`,
      [
        ['xmlAttrName', 'a'.repeat(2 * N)],
        ['xmlAttrValue', '"v"'],
      ],
    ],
    [
      'XML comments opened many times, closed once',
      'xml',
      `${'<!--'.repeat(N / 2)}-->`,
      [['xmlComment', `${'<!--'.repeat(N / 2)}-->`]],
    ],
  ])('%s', (_name, language, text, expected) => {
    const html = highlightCode(text, language);
    expect(coloured(html)).toEqual(expected);
    expect(unescape(html)).toBe(text);
  });
});
