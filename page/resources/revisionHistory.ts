// A versioned object's revision history as table rows: one row per audit of each version.
import type { RowRecord } from '../components/displayList';
import { isRecord, responseJson } from '../components/jsonValues';
import { compactJson } from '../components/jsonText';
import { cellToText } from '../components/tableValues';
import type { CodeLanguage } from '../components/types';

/** One audit of one version, named as the server's JSON names its parts. */
export interface RevisionHistoryRow {
  version_id: string;
  change_type: string;
  time_committed: string;
}

export const REVISION_HISTORY_COLUMNS = ['version_id', 'change_type', 'time_committed'] as const;

/**
 * The text a history cell shows: a text as it is, `{value: …}` wrappers followed to their end,
 * anything else as its compact JSON.
 */
export function unwrapValue(value: unknown): string {
  let current = value;
  // Bounded by the value's own depth: each step goes one object further in.
  while (isRecord(current) && Object.hasOwn(current, 'value')) current = current.value;
  if (current === undefined || current === null) return '';
  if (typeof current === 'string') return current;
  return compactJson(current);
}

function historyItems(value: unknown): unknown[] | null {
  if (Array.isArray(value)) return value;
  if (isRecord(value) && Array.isArray(value.items)) return value.items;
  return null;
}

/**
 * The rows of a revision history answered as a bare array of items or as `{items: [...]}`; null
 * when the response holds none. Items and audits that are not objects are skipped one by one.
 * `value`, when the caller already has the parsed JSON, spares reading the text again.
 */
export function parseRevisionHistory(
  response: string | null,
  language: CodeLanguage,
  value?: unknown,
): RevisionHistoryRow[] | null {
  if (!response || language !== 'json') return null;
  const items = historyItems(responseJson(response, value));
  if (!items) return null;
  const rows: RevisionHistoryRow[] = [];
  for (const item of items) {
    if (!isRecord(item)) continue;
    const versionId = unwrapValue(item.version_id);
    const audits = Array.isArray(item.audits) ? item.audits : [];
    for (const audit of audits) {
      if (!isRecord(audit)) continue;
      rows.push({
        version_id: versionId,
        change_type: unwrapValue(audit.change_type),
        time_committed: unwrapValue(audit.time_committed),
      });
    }
  }
  return rows;
}

/** A row's cells in column order, as the table takes them. */
export function revisionRowCells(row: RevisionHistoryRow): string[] {
  return REVISION_HISTORY_COLUMNS.map((column) => row[column]);
}

/** A table row back as a history row; a missing or null cell is the empty text. */
export function revisionRowFromRecord(record: RowRecord): RevisionHistoryRow {
  return {
    version_id: cellToText(record.version_id),
    change_type: cellToText(record.change_type),
    time_committed: cellToText(record.time_committed),
  };
}
