// The rows a code viewer draws: one per shown line, except that a line longer than a piece is
// drawn as several rows of one piece each. A line of any length then costs what a screen of
// text costs to draw.

/** Characters in one drawn piece of a long line. */
export const LINE_PIECE_CHARS = 1000;

export interface LineRow {
  line: number;
  /** The piece of the line this row draws: 0 for the first. */
  piece: number;
  /** Whether the line goes on in the next row. */
  goesOn: boolean;
}

export interface LineRows {
  count: number;
  at: (row: number) => LineRow;
}

/** The length of line `line` without its line feed. */
export function lineLength(starts: readonly number[], textLength: number, line: number): number {
  const start = starts[line] ?? textLength;
  const next = starts[line + 1];
  return (next === undefined ? textLength : next - 1) - start;
}

/**
 * Rows for the shown lines: `visible` lists them in order, or null when all `starts.length` lines
 * show. Without a long line each row is a line and nothing is listed.
 */
export function lineRows(
  starts: readonly number[],
  textLength: number,
  visible: readonly number[] | null,
): LineRows {
  const shown = visible ? visible.length : starts.length;
  const lineAt = (position: number) => (visible ? (visible[position] ?? 0) : position);
  const piecesOf = (line: number) =>
    Math.max(1, Math.ceil(lineLength(starts, textLength, line) / LINE_PIECE_CHARS));
  let long = false;
  for (let position = 0; position < shown && !long; position += 1)
    long = lineLength(starts, textLength, lineAt(position)) > LINE_PIECE_CHARS;
  if (!long) return { count: shown, at: (row) => ({ line: lineAt(row), piece: 0, goesOn: false }) };
  // firstRows[p]: the row the p-th shown line starts at.
  const firstRows = new Float64Array(shown + 1);
  for (let position = 0; position < shown; position += 1)
    firstRows[position + 1] = (firstRows[position] as number) + piecesOf(lineAt(position));
  return {
    count: firstRows[shown] as number,
    at: (row) => {
      let low = 0;
      let high = shown - 1;
      while (low < high) {
        const mid = (low + high + 1) >> 1;
        if ((firstRows[mid] as number) <= row) low = mid;
        else high = mid - 1;
      }
      const piece = row - (firstRows[low] as number);
      return {
        line: lineAt(low),
        piece,
        goesOn: piece + 1 < (firstRows[low + 1] as number) - (firstRows[low] as number),
      };
    },
  };
}
