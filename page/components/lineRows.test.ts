import { describe, expect, it } from 'vitest';
import { lineStartOffsets } from './foldRanges';
import { LINE_PIECE_CHARS, lineRows, pieceBounds } from './lineRows';

const rowsOf = (text: string, visible: number[] | null = null) => {
  const rows = lineRows(lineStartOffsets(text), text.length, visible);
  return Array.from({ length: rows.count }, (_, row) => rows.at(row));
};

describe('lineRows', () => {
  const long = 'x'.repeat(2 * LINE_PIECE_CHARS + 1);

  it.each<[string, string, number[] | null, Array<[number, number, boolean]>]>([
    [
      'short lines, one row each',
      'a\nb\nc',
      null,
      [
        [0, 0, false],
        [1, 0, false],
        [2, 0, false],
      ],
    ],
    ['an empty text, one row', '', null, [[0, 0, false]]],
    [
      'a long line in pieces between short ones',
      `a\n${long}\nb`,
      null,
      [
        [0, 0, false],
        [1, 0, true],
        [1, 1, true],
        [1, 2, false],
        [2, 0, false],
      ],
    ],
    ['a line exactly one piece long, one row', 'x'.repeat(LINE_PIECE_CHARS), null, [[0, 0, false]]],
    [
      'only the shown lines, when some are folded away',
      `a\n${long}\nb\nc`,
      [0, 1, 3],
      [
        [0, 0, false],
        [1, 0, true],
        [1, 1, true],
        [1, 2, false],
        [3, 0, false],
      ],
    ],
  ])('%s', (_name, text, visible, expected) => {
    expect(rowsOf(text, visible).map(({ line, piece, goesOn }) => [line, piece, goesOn])).toEqual(
      expected,
    );
  });
});

describe('pieceBounds', () => {
  const x = (n: number) => 'x'.repeat(n);
  const emoji = '\u{1F600}'; // two code units
  const family = '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}'; // one character of eight code units
  const flag = '\u{1F1E9}\u{1F1EA}';
  const accented = 'e\u0301';
  const piecesOf = (line: string) => {
    const text = `a\n${line}\nb`;
    const starts = lineStartOffsets(text);
    const count = lineRows(starts, text.length, null).count - 2;
    return Array.from({ length: count }, (_, piece) => {
      const { from, to } = pieceBounds(text, starts, 1, piece);
      return text.slice(from, to);
    });
  };

  it.each<[string, string, number[]]>([
    ['plain text, at every piece', x(2500), [1000, 1000, 500]],
    ['a line of exactly one piece', x(1000), [1000]],
    ['an emoji across the cut, kept whole in the next row', x(999) + emoji + x(990), [999, 992]],
    ['an emoji right after the cut, not moved', x(1000) + emoji + x(10), [1000, 12]],
    ['a combining mark with its base', x(999) + accented + x(5), [999, 7]],
    ['an emoji sequence joined by ZWJ', x(996) + family + x(5), [996, 13]],
    ['a flag of two regional indicators', x(998) + flag + x(5), [998, 9]],
    ['a second cut in the same line', x(1999) + emoji + x(10), [1000, 999, 12]],
    [
      'marks running further back than looked for: whole code points',
      'e' + '\u0301'.repeat(1100),
      [1000, 101],
    ],
    ['a lone low surrogate at the cut, cut there', x(1000) + '\uDE00' + x(5), [1000, 6]],
  ])('%s', (_name, line, lengths) => {
    const pieces = piecesOf(line);
    expect(pieces.map((piece) => piece.length)).toEqual(lengths);
    expect(pieces.join('')).toBe(line);
  });
});
