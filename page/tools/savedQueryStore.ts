// The user's library of saved AQL texts, newest first, under one local-storage key.
import { asText, isRecord, readJson } from '../components/jsonValues';
import { generateId } from '../requests/ids';

export const SAVED_QUERIES_KEY = 'mostrand-gui:saved-aqls';
export const SAVED_QUERY_LIMIT = 50;

export interface SavedQuery {
  id: string;
  name: string;
  query: string;
  savedAt: string;
}

/**
 * The stored library. A damaged value reads as the empty library; damaged elements are skipped
 * and members of the wrong kind read as text, so a hand-edited store never breaks the Explorer.
 */
export function readSavedQueries(): SavedQuery[] {
  const text = localStorage.getItem(SAVED_QUERIES_KEY);
  if (!text) return [];
  const parsed = readJson(text);
  if (!Array.isArray(parsed)) return [];
  return parsed.filter(isRecord).map((entry, n) => ({
    // An entry without an id still needs one to be deleted by; its place is stable between reads.
    id: asText(entry.id) || `aql-unnamed-${n}`,
    name: asText(entry.name),
    query: asText(entry.query),
    savedAt: asText(entry.savedAt),
  }));
}

/** Replaces the whole library; a refusal of the storage reaches the caller and changes nothing. */
export function writeSavedQueries(list: readonly SavedQuery[]): void {
  localStorage.setItem(SAVED_QUERIES_KEY, JSON.stringify(list));
}

export function addSavedQuery(name: string, query: string): SavedQuery[] {
  const entry: SavedQuery = {
    id: generateId('aql'),
    name,
    query,
    savedAt: new Date().toISOString(),
  };
  const list = [entry, ...readSavedQueries()].slice(0, SAVED_QUERY_LIMIT);
  writeSavedQueries(list);
  return list;
}

export function deleteSavedQuery(id: string): SavedQuery[] {
  const list = readSavedQueries().filter((entry) => entry.id !== id);
  writeSavedQueries(list);
  return list;
}
