// The rows a code viewer draws: one per shown line, except that a line longer than a piece is
// drawn as several rows of one piece each. A line of any length then costs what a screen of
// text costs to draw.

/** Characters (UTF-16 code units) in one drawn piece of a long line, give or take a character. */
export const LINE_PIECE_CHARS = 1000;
/** How far back a piece's start may move to keep a character whole. */
const CHARACTER_REACH = 32;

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

let graphemes: Intl.Segmenter | undefined;

/**
 * The start of the character (a grapheme: a base with its marks, an emoji sequence) holding
 * `at`, looked for no further back than `floor`; when it begins before that, at least the code
 * point's start. Only a few characters around `at` are read.
 */
function characterStart(text: string, at: number, floor: number): number {
  const from = Math.max(floor, at - CHARACTER_REACH);
  graphemes ??= new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  const segment = graphemes.segment(text.slice(from, at + 2)).containing(at - from);
  const start = from + (segment?.index ?? at - from);
  if (start > from) return start;
  const low = text.charCodeAt(at);
  const high = text.charCodeAt(at - 1);
  return low >= 0xdc00 && low <= 0xdfff && high >= 0xd800 && high <= 0xdbff ? at - 1 : at;
}

/**
 * Where the piece `piece` of line `line` of `text` begins and ends. Pieces are cut every
 * `LINE_PIECE_CHARS`, each cut moved back to the start of the character it would split, so a
 * row never draws half of one and the rows of a line together hold exactly the line.
 */
export function pieceBounds(
  text: string,
  starts: readonly number[],
  line: number,
  piece: number,
): { from: number; to: number } {
  const start = starts[line] ?? text.length;
  const end = start + lineLength(starts, text.length, line);
  const cut = (at: number) =>
    at <= start ? start : at >= end ? end : characterStart(text, at, start);
  return {
    from: cut(start + piece * LINE_PIECE_CHARS),
    to: cut(start + (piece + 1) * LINE_PIECE_CHARS),
  };
}
