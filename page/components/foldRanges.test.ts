import { describe, expect, it } from 'vitest';
import { MAX_INDENT_LEVELS, indentJson } from './indentation';
import {
  IndentedJsonLayoutReader,
  computeFoldRanges,
  indentedJsonLayout,
  lineIndexAt,
  lineStartOffsets,
  visibleLineIndexes,
} from './foldRanges';

const folds = (text: string, language: 'json' | 'xml' | 'aql' | 'text') =>
  Object.fromEntries(computeFoldRanges(text, language));

describe('line positions', () => {
  it('finds the line of each position', () => {
    const starts = lineStartOffsets('ab\n\ncd\n');
    expect(starts).toEqual([0, 3, 4, 7]);
    expect([0, 2, 3, 4, 6, 7].map((p) => lineIndexAt(starts, p))).toEqual([0, 0, 1, 2, 2, 3]);
  });
});

describe('JSON fold ranges', () => {
  it.each([
    { name: 'nested blocks', text: '{\n  "a": {\n    "b": 1\n  }\n}', map: { 0: 4, 1: 3 } },
    { name: 'an object and an array opening on one line', text: '[{\n  "a": 1\n}]', map: { 0: 2 } },
    { name: 'a one-line block', text: '{"a": [1, 2]}\n', map: {} },
    {
      name: 'brackets and escaped quotes in strings',
      text: '{\n  "a": "} \\" [",\n  "b": "{"\n}',
      map: { 0: 3 },
    },
    {
      name: 'siblings closing and opening on one line',
      text: '[\n{\n"a":1\n}, {\n"b":2\n}\n]',
      map: { 0: 6, 1: 3, 3: 5 },
    },
    { name: 'a stray closing bracket', text: ']\n{\n}', map: { 1: 2 } },
  ])('$name', ({ text, map }) => {
    expect(folds(text, 'json')).toEqual(map);
  });
});

/** Blocks of several lines around lists nested past the indentation limit. */
function deepValue(): unknown {
  let value: unknown = [{ a: [1, [2]] }, []];
  for (let level = 0; level < MAX_INDENT_LEVELS + 3; level += 1) value = { k: value, n: [level] };
  return value;
}

describe('indented JSON layout', () => {
  // The one-pass reading of JSON.stringify's text must find what the character walk finds.
  it.each([
    { name: 'nested objects and arrays', value: { a: { b: [1, { c: null }] }, d: [[2], []] } },
    { name: 'empty blocks on one line', value: [{}, [], { e: {} }, { f: [] }] },
    { name: 'an empty list alone', value: [] },
    {
      name: 'brackets, quotes and line feeds in strings',
      value: { 'k{': 'v [\n', x: ['}', '"]'] },
    },
    { name: 'text beyond ASCII', value: { ä: ['é😀', { ü: '\u2028' }] } },
    { name: 'a bare number', value: 7 },
    { name: 'a bare string', value: '{' },
    { name: 'containers past the indentation limit, written on one line', value: deepValue() },
  ])('$name', ({ value }) => {
    const text = indentJson(value);
    const layout = indentedJsonLayout(text);
    expect(layout.lineStarts).toEqual(lineStartOffsets(text));
    expect(Object.fromEntries(layout.folds)).toEqual(folds(text, 'json'));
  });
});

describe('IndentedJsonLayoutReader', () => {
  it('reads in steps the same lines and folds as in one pass', () => {
    const value = { items: Array.from({ length: 3000 }, (_, n) => ({ n, tags: [n, { t: [] }] })) };
    const text = JSON.stringify(value, null, 2);
    const reader = new IndentedJsonLayoutReader(text);
    let clock = 0;
    let steps = 1;
    // Every step passes its deadline, so each reads one batch of lines.
    while (!reader.readUntil(clock, () => ++clock) && steps < 1000) steps += 1;
    expect(steps).toBeGreaterThan(2);
    const whole = indentedJsonLayout(text);
    expect(reader.layout().lineStarts).toEqual(whole.lineStarts);
    expect([...reader.layout().folds]).toEqual([...whole.folds]);
  });
});

describe('XML fold ranges', () => {
  it.each([
    { name: 'nested elements', text: '<a>\n  <b>\n    x\n  </b>\n</a>', map: { 0: 4, 1: 3 } },
    { name: 'start and end on one line', text: '<a>\n<b>x</b>\n</a>', map: { 0: 2 } },
    { name: 'a self-closing element', text: '<a>\n<b\n/>\n</a>', map: { 0: 3 } },
    { name: 'an end tag without a start', text: '<a>\n</z>\n</a>', map: { 0: 2 } },
    {
      name: 'an end tag discarding unclosed elements',
      text: '<a>\n<b>\n<c>\n</a>\n</b>',
      map: { 0: 3 },
    },
    {
      name: 'comments, CDATA, instructions and doctype skipped',
      text: '<?xml version="1.0"?>\n<!DOCTYPE a>\n<a x=">">\n<!-- <b>\n-->\n<![CDATA[<c>\n]]>\n</a>',
      map: { 2: 7 },
    },
    { name: 'attributes with quotes', text: '<a b=\'1\' c="2">\n</a >', map: { 0: 1 } },
  ])('$name', ({ text, map }) => {
    expect(folds(text, 'xml')).toEqual(map);
  });

  it('gives nothing for AQL and plain text', () => {
    expect(folds('{\n}', 'aql')).toEqual({});
    expect(folds('<a>\n</a>', 'text')).toEqual({});
  });
});

describe('visibleLineIndexes', () => {
  const map = new Map([
    [0, 6],
    [1, 3],
    [3, 5],
  ]);
  it.each([
    { folded: [], visible: [0, 1, 2, 3, 4, 5, 6, 7] },
    { folded: [1], visible: [0, 1, 4, 5, 6, 7] },
    { folded: [0], visible: [0, 7] },
    // A block whose start line is hidden by another fold still hides its own lines.
    { folded: [1, 3], visible: [0, 1, 6, 7] },
  ])('folding $folded', ({ folded, visible }) => {
    expect(visibleLineIndexes(8, map, new Set(folded))).toEqual(visible);
  });
});
