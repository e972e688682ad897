import { describe, expect, it } from 'vitest';
import { lineStartOffsets } from './foldRanges';
import { LINE_PIECE_CHARS, lineRows } from './lineRows';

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
