// The one stored map of column widths, shared by every table: column label → width in pixels.
//
// Labels are whatever a server names its columns, so the map is bounded: what a server sends
// must never take the room the connections, the history and the saved queries need. A label
// longer than MAX_STORED_LABEL_LENGTH, and a label that would take the stored text past
// MAX_STORED_WIDTHS_LENGTH, keeps its width for this session only.

export const COLUMN_WIDTHS_KEY = 'mostrand-gui:query-table-column-widths';

/** Longest label whose width is stored; a path of an AQL result without alias fits well. */
export const MAX_STORED_LABEL_LENGTH = 1000;

/** Most characters of the stored text: 2 % of the web view's 5 MiB, room for thousands of labels. */
export const MAX_STORED_WIDTHS_LENGTH = 100_000;

export type ColumnWidthMap = ReadonlyMap<string, number>;

// Widths of this session that are not stored; tables mounted later in the session read them too.
const sessionWidths = new Map<string, number>();

function parseWidths(text: string | null): Map<string, number> {
  const widths = new Map<string, number>();
  let stored: unknown;
  try {
    stored = JSON.parse(text ?? '');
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

/**
 * What of the map is stored: in the map's order, each label that is short enough and still
 * fits, so widths stored before are kept and a label new to a full map is the one left out.
 */
function storedPart(widths: ColumnWidthMap): Map<string, number> {
  const stored = new Map<string, number>();
  let length = '{}'.length;
  for (const [label, width] of widths) {
    if (label.length > MAX_STORED_LABEL_LENGTH) continue;
    const member = JSON.stringify(label).length + 1 + JSON.stringify(width).length;
    const added = (stored.size > 0 ? 1 : 0) + member;
    if (length + added > MAX_STORED_WIDTHS_LENGTH) continue;
    stored.set(label, width);
    length += added;
  }
  return stored;
}

/** The stored widths, with the ones this session keeps unstored laid over them. */
export function readColumnWidths(): Map<string, number> {
  const widths = parseWidths(localStorage.getItem(COLUMN_WIDTHS_KEY));
  for (const [label, width] of sessionWidths) widths.set(label, width);
  return widths;
}

/**
 * Stores the map within its bounds; the widths left out last for this session. A write the
 * storage refuses reaches the caller, and every width of the map then lasts for the session.
 */
export function writeColumnWidths(widths: ColumnWidthMap): void {
  const stored = storedPart(widths);
  for (const [label, width] of widths) sessionWidths.set(label, width);
  localStorage.setItem(COLUMN_WIDTHS_KEY, JSON.stringify(Object.fromEntries(stored)));
  for (const label of stored.keys()) sessionWidths.delete(label);
}

/**
 * Brings a stored map written before the bounds held back within them, so that it stops
 * taking the room of the other records from the start; the widths left out last for this
 * session. A refused write reaches the caller.
 */
export function repairColumnWidths(): void {
  const text = localStorage.getItem(COLUMN_WIDTHS_KEY);
  if (text === null) return;
  const widths = parseWidths(text);
  if (text.length <= MAX_STORED_WIDTHS_LENGTH && storedPart(widths).size === widths.size) return;
  writeColumnWidths(widths);
}
