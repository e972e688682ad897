import { describe, expect, it } from 'vitest';
import { buildCsv } from './csv';
import { buildDisplayList } from './displayList';
import { indentJson } from './indentation';
import { IndentedJsonWriter } from './indentedJsonWriter';
import { shownResponseText } from './responseText';
import { makeRowFilter, tabularFromValue } from './tabular';
import { cellToText, truncateCellText } from './tableValues';

// A server may send JSON nested far deeper than the engine's own writer can recurse.
const DEPTH = 100_000;
const DEEP_TEXT = `${'['.repeat(DEPTH)}"end"${']'.repeat(DEPTH)}`;
const deep = () => JSON.parse(DEEP_TEXT) as unknown;
const INDENTED_HEAD = /^\[\n {2}\[\n {4}\[\n/;

describe('every walk over a server value takes one nested 100,000 levels deep', () => {
  it.each<[string, () => unknown, RegExp | string]>([
    ['a cell as text', () => cellToText(deep()), DEEP_TEXT],
    [
      'a cell as shown, cut',
      () => truncateCellText(deep()),
      /^\[{500}… \(truncated, 200,005 chars/,
    ],
    ['a CSV export', () => buildCsv(['a'], [[deep()]]), /^a\r\n"\[{100000}""end""\]{100000}"/],
    [
      'a row filter',
      () => makeRowFilter({ columnLabels: ['a'], rows: [[deep()], ['x']] }, 'a').rows('end'),
      /^1$/,
    ],
    [
      'a list grouped by a deep cell',
      () => buildDisplayList(['a'], [[deep()], [deep()]], 'a', undefined, new Set()),
      /^3$/,
    ],
    [
      'a list of records',
      () => cellToText(tabularFromValue([{ a: deep() }])?.rows[0]?.[0]),
      DEEP_TEXT,
    ],
    ['the indented text', () => indentJson(deep()), INDENTED_HEAD],
    ['the shown reply text', () => shownResponseText(DEEP_TEXT, 'json', deep()), INDENTED_HEAD],
    [
      'the viewer writing in steps',
      () => {
        const writer = new IndentedJsonWriter(deep());
        writer.writeUntil(Infinity);
        return writer.text();
      },
      INDENTED_HEAD,
    ],
  ])('%s', (_name, walk, expected) => {
    const result = walk();
    const text = Array.isArray(result) ? String(result.length) : String(result);
    if (typeof expected === 'string') expect(text === expected).toBe(true);
    else expect(expected.test(text)).toBe(true);
  });
});
