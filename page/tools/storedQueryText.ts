// Reading query texts and row values out of the stored-query replies.
import { formatAql } from '../components/formatters';
import { isRecord, readJson } from '../components/jsonValues';
import type { RowRecord } from '../components/displayList';
import { cellToText } from '../components/tableValues';
import type { CodeLanguage } from '../components/types';

/** The formatted `q` of a JSON object reply, or null for any other reply. */
export function queryTextOfReply(response: string | null, language: CodeLanguage): string | null {
  if (!response || language !== 'json') return null;
  const value = readJson(response);
  return isRecord(value) && typeof value.q === 'string' ? formatAql(value.q) : null;
}

export interface QueryPair {
  name: string;
  version: string;
}

export type QueryTextLookup = ReadonlyMap<string, string>;

const pairKey = ({ name, version }: QueryPair) => JSON.stringify([name, version]);

/** The list reply's query texts by name and version; elements of another shape are skipped. */
export function queryTextLookup(response: string | null): QueryTextLookup {
  const lookup = new Map<string, string>();
  const value = response ? readJson(response) : undefined;
  if (!Array.isArray(value)) return lookup;
  for (const element of value) {
    if (!isRecord(element)) continue;
    const { name, version, q } = element;
    if (typeof name === 'string' && typeof version === 'string' && typeof q === 'string')
      lookup.set(pairKey({ name, version }), q);
  }
  return lookup;
}

export function lookUpQueryText(lookup: QueryTextLookup, pair: QueryPair): string {
  return lookup.get(pairKey(pair)) ?? '';
}

/** A list row's name and version; missing cells give empty texts. */
export function rowQueryPair(row: RowRecord): QueryPair {
  return { name: cellToText(row.name), version: cellToText(row.version) };
}

// Only date-times written the way a server writes them: lenient parsers read "1.0" as a year.
const ISO_DATE_TIME = /^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}/;

/** A stored time in the user's local date and time; anything else unchanged. */
export function formatSavedTime(value: unknown): unknown {
  if (typeof value !== 'string' || !ISO_DATE_TIME.test(value.trim())) return value;
  const moment = new Date(value.trim());
  return Number.isNaN(moment.getTime()) ? value : moment.toLocaleString();
}
