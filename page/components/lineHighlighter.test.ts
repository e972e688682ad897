import { describe, expect, it } from 'vitest';
import { formatJson } from './formatters';
import { highlightCode } from './highlight';
import { splitHighlightedLines } from './highlightedLines';
import { highlightLines, jsonTokensStayOnTheirLines } from './lineHighlighter';
import type { CodeLanguage } from './types';

const FORMATTED = formatJson(
  JSON.stringify({ 'k\u00e9y<&>': ['x"\\y\n', -2.5e-7, true, null, "it's"], e: {}, n: [] }),
);

describe('highlightLines', () => {
  // The last column: whether lines are made one at a time. Where a token runs past its line that
  // would change the markup, so the whole text is highlighted; odd escapes and quotes also go that way.
  it.each([
    ['re-indented JSON', FORMATTED, 'json', true],
    ['JSON with CRLF line ends', '{\r\n  "a": 1,\r\n  "b": "c"\r\n}', 'json', true],
    ['JSON ending in a line feed', '[1]\n', 'json', true],
    ['an empty text', '', 'json', true],
    ['a string over two lines', '{"a": "one\ntwo", "b": 1}', 'json', false],
    ['a key whose colon is on the next line', '{"a"\n  : "b"}', 'json', false],
    ['an escaped line feed', '["a\\\nb", "c"]', 'json', false],
    ['a broken \\u escape', '["\\u12", "x\ny"]', 'json', false],
    ['a lone quote', '[1, "\n2]', 'json', false],
    ['XML', '<a b="1">\n<!-- x\ny -->\n</a>', 'xml', false],
    ['AQL', "SELECT 'a\nb' -- c\nFROM EHR", 'aql', false],
  ] as [string, string, CodeLanguage, boolean][])(
    'gives the lines of the whole highlighted text for %s',
    (_name, text, language, lineByLine) => {
      expect(language === 'json' && jsonTokensStayOnTheirLines(text)).toBe(lineByLine);
      const whole = splitHighlightedLines(highlightCode(text, language));
      const lines = highlightLines(text, language);
      expect(lines.count).toBe(whole.length);
      // Backwards, then again: a line's markup must not depend on which lines were asked for before.
      const asked = whole.map((_line, index) => lines.at(whole.length - 1 - index)).reverse();
      expect(asked).toEqual(whole);
      expect(whole.map((_line, index) => lines.at(index))).toEqual(whole);
      expect(lines.at(whole.length)).toBe('');
    },
  );
});
