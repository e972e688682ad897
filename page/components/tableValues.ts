// Value helpers shared by the table, the row filter and the CSV export.
import { compactJson } from './jsonText';

/** One row of cells in column order; cells are whatever the JSON reader produced. */
export type TableRow = readonly unknown[];

/** A row as the table treats it: anything that is not an array becomes a one-cell row, so nothing is lost. */
export function rowCells(row: unknown): TableRow {
  return Array.isArray(row) ? row : [row];
}

export function cellToText(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'object') return compactJson(value);
  // Numbers: the engine's shortest round-trip form already follows the exponent thresholds.
  return String(value);
}

const DOTTED_NUMBER = /^[0-9]+(?:\.[0-9]+)*$/;
const collator = new Intl.Collator();

function compareDigitRuns(a: string, b: string): number {
  const x = a.replace(/^0+/, '');
  const y = b.replace(/^0+/, '');
  if (x.length !== y.length) return x.length - y.length;
  return x < y ? -1 : x > y ? 1 : 0;
}

/** Newest first: negative when a goes before b. Dotted numbers compare part by part, anything else as text. */
export function compareVersionsDescending(a: string, b: string): number {
  if (!DOTTED_NUMBER.test(a) || !DOTTED_NUMBER.test(b)) return collator.compare(b, a);
  const pa = a.split('.');
  const pb = b.split('.');
  const length = Math.max(pa.length, pb.length);
  for (let i = 0; i < length; i += 1) {
    const diff = compareDigitRuns(pb[i] ?? '0', pa[i] ?? '0');
    if (diff !== 0) return diff;
  }
  return 0;
}

export const CELL_TRUNCATE_LENGTH = 500;

/** The text a cell shows; only the display is cut, never the value behind it. */
export function truncateCellText(value: unknown): string {
  const text = cellToText(value);
  if (text.length <= CELL_TRUNCATE_LENGTH) return text;
  return `${text.slice(0, CELL_TRUNCATE_LENGTH)}… (truncated, ${text.length.toLocaleString()} chars — see JSON/AQL view for full value)`;
}
