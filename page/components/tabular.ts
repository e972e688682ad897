// Turns a response text into a table when it holds a list of records or an AQL result set.
import { isRecord, readJson } from './jsonValues';
import type { CodeLanguage } from './types';
import { cellToText, rowCells, type TableRow } from './tableValues';

export interface TabularData {
  columnLabels: string[];
  rows: TableRow[];
  aql: string | null;
}

export interface VisibleTable {
  columnLabels: string[];
  rows: TableRow[];
}

export type ColumnFormatter = (value: unknown) => unknown;
export type ColumnFormatters = Readonly<Record<string, ColumnFormatter>>;

// Own members only: a label such as "constructor" must never reach an inherited value.
function ownMember(record: Record<string, unknown>, name: string): unknown {
  return Object.hasOwn(record, name) ? record[name] : undefined;
}

function nonEmptyText(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

function sameNames(names: readonly string[], others: readonly string[]): boolean {
  if (names.length !== others.length) return false;
  for (let at = 0; at < names.length; at += 1) if (names[at] !== others[at]) return false;
  return true;
}

function fromArray(items: unknown[]): TabularData | null {
  if (items.length === 0 || !items.every(isRecord)) return null;
  const records = items as Record<string, unknown>[];
  const labels = new Set<string>();
  const names: string[][] = new Array<string[]>(records.length);
  let previous: string[] = [];
  records.forEach((record, index) => {
    const own = Object.keys(record);
    // Records of one shape add nothing after the first: their names need not be added again.
    if (!sameNames(own, previous)) for (const name of own) labels.add(name);
    names[index] = previous = own;
  });
  const columnLabels = [...labels];
  // A record with every column, in the columns' order, gives its values as they stand.
  const rows = records.map((record, index) =>
    sameNames(names[index] as string[], columnLabels)
      ? Object.values(record)
      : columnLabels.map((label) => ownMember(record, label)),
  );
  return { columnLabels, rows, aql: null };
}

function columnLabel(entry: unknown, position: number): string {
  if (isRecord(entry)) {
    const label = nonEmptyText(ownMember(entry, 'name')) ?? nonEmptyText(ownMember(entry, 'path'));
    if (label !== null) return label;
  }
  return `Column ${position}`;
}

function fromResultSet(result: Record<string, unknown>): TabularData | null {
  const columns = ownMember(result, 'columns');
  const rows = ownMember(result, 'rows');
  if (!Array.isArray(columns) || !Array.isArray(rows)) return null;
  const meta = ownMember(result, 'meta');
  const aql =
    nonEmptyText(ownMember(result, 'q')) ??
    (isRecord(meta) ? nonEmptyText(ownMember(meta, '_executed_aql')) : null);
  return {
    columnLabels: columns.map((entry, index) => columnLabel(entry, index + 1)),
    rows: rows.map(rowCells),
    aql,
  };
}

/** The table of an already read JSON value. */
export function tabularFromValue(value: unknown): TabularData | null {
  if (Array.isArray(value)) return fromArray(value);
  if (isRecord(value)) return fromResultSet(value);
  return null;
}

export function extractTabularData(
  text: string | null | undefined,
  language: CodeLanguage,
): TabularData | null {
  if (!text || language !== 'json') return null;
  return tabularFromValue(readJson(text));
}

export function applyColumnOptions(
  data: TabularData,
  hideColumns?: readonly string[],
  columnFormatters?: ColumnFormatters,
): VisibleTable {
  const hidden = new Set(hideColumns ?? []);
  if (hidden.size === 0 && !columnFormatters)
    return { columnLabels: data.columnLabels, rows: data.rows };
  const visible: { label: string; position: number; format: ColumnFormatter | undefined }[] = [];
  data.columnLabels.forEach((label, position) => {
    if (hidden.has(label)) return;
    const format =
      columnFormatters && Object.hasOwn(columnFormatters, label)
        ? columnFormatters[label]
        : undefined;
    visible.push({ label, position, format: typeof format === 'function' ? format : undefined });
  });
  const rows = data.rows.map((row) =>
    visible.map(({ position, format }) => {
      const cell = rowCells(row)[position];
      return format ? format(cell) : cell;
    }),
  );
  return { columnLabels: visible.map((column) => column.label), rows };
}

/** Filters a table's rows by one column's text; made once per table so each filter edit only compares. */
export interface RowFilter {
  rows: (filterText: string) => TableRow[];
  /** Does the one-off work ahead of the first edit, e.g. when the filter field gets the focus. */
  prepare: () => void;
}

export function makeRowFilter(table: VisibleTable, filterColumn: string | undefined): RowFilter {
  const position = filterColumn === undefined ? -1 : table.columnLabels.indexOf(filterColumn);
  // Lower-cased when first needed, not before: most tables are never filtered.
  let searchable: string[] | null = null;
  const prepare = (): string[] =>
    (searchable ??= table.rows.map((row) => cellToText(rowCells(row)[position]).toLowerCase()));
  return {
    rows: (filterText) => {
      const needle = filterText.trim().toLowerCase();
      if (position < 0 || needle === '') return table.rows;
      const texts = prepare();
      return table.rows.filter((_row, index) => (texts[index] as string).includes(needle));
    },
    prepare: () => {
      if (position >= 0) prepare();
    },
  };
}

export function filterRowsByColumn(
  table: VisibleTable,
  filterColumn: string | undefined,
  filterText: string,
): TableRow[] {
  return makeRowFilter(table, filterColumn).rows(filterText);
}
