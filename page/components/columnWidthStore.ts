// The one stored map of column widths, shared by every table: column label → width in pixels.

export const COLUMN_WIDTHS_KEY = 'mostrand-gui:query-table-column-widths';

export type ColumnWidthMap = ReadonlyMap<string, number>;

export function readColumnWidths(): Map<string, number> {
  const widths = new Map<string, number>();
  let stored: unknown;
  try {
    stored = JSON.parse(localStorage.getItem(COLUMN_WIDTHS_KEY) ?? '');
  } catch {
    return widths;
  }
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return widths;
  // Own members only, so labels such as "constructor" never pick up inherited values.
  for (const [label, width] of Object.entries(stored)) {
    if (typeof width === 'number' && Number.isFinite(width)) widths.set(label, width);
  }
  return widths;
}

export function writeColumnWidths(widths: ColumnWidthMap): void {
  localStorage.setItem(COLUMN_WIDTHS_KEY, JSON.stringify(Object.fromEntries(widths)));
}
