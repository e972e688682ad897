// The rows of a table as drawn: optionally grouped by one column and sorted inside each group.
import { cellToText, compareVersionsDescending, rowCells, type TableRow } from './tableValues';

export type DataTableItem =
  | { type: 'group'; key: string; label: string; count: number }
  | { type: 'row'; row: TableRow; rowIndex: number };

/** A row by column label, for the callers' row menus and actions; a repeated label holds the later column. */
export type RowRecord = Readonly<Record<string, unknown>>;

export function toRowRecord(columns: readonly string[], row: unknown): RowRecord {
  const cells = rowCells(row);
  const record: Record<string, unknown> = {};
  columns.forEach((label, position) => {
    // Defined, not assigned, so a label such as "__proto__" stays an ordinary member.
    Object.defineProperty(record, label, {
      value: cells[position],
      enumerable: true,
      writable: true,
      configurable: true,
    });
  });
  return record;
}

export function buildDisplayList(
  columns: readonly string[],
  rows: readonly unknown[],
  groupColumn: string | undefined,
  groupSortColumn: string | undefined,
  collapsed: ReadonlySet<string>,
): DataTableItem[] {
  const groupAt = groupColumn === undefined ? -1 : columns.indexOf(groupColumn);
  if (groupAt < 0)
    return rows.map((row, rowIndex) => ({ type: 'row', row: rowCells(row), rowIndex }));

  const groups = new Map<string, { row: TableRow; rowIndex: number }[]>();
  rows.forEach((raw, rowIndex) => {
    const row = rowCells(raw);
    const key = cellToText(row[groupAt]);
    const members = groups.get(key);
    if (members) members.push({ row, rowIndex });
    else groups.set(key, [{ row, rowIndex }]);
  });

  const sortAt = groupSortColumn === undefined ? -1 : columns.indexOf(groupSortColumn);
  const items: DataTableItem[] = [];
  for (const [key, members] of groups) {
    if (sortAt >= 0) {
      // Array.prototype.sort is stable, so ties keep their input order.
      members.sort((a, b) =>
        compareVersionsDescending(cellToText(a.row[sortAt]), cellToText(b.row[sortAt])),
      );
    }
    items.push({ type: 'group', key, label: key === '' ? '(none)' : key, count: members.length });
    if (!collapsed.has(key)) for (const member of members) items.push({ type: 'row', ...member });
  }
  return items;
}
