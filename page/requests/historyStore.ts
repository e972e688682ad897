// The request history: every request the views run and every replay, newest first.
import { isRecord, readJson } from '../components/jsonValues';
import type { RequestDiagnostics } from '../components/types';
import { generateId } from './ids';
import { redactHeaders } from './redaction';

export const HISTORY_KEY = 'mostrand-gui:request-history';
export const HISTORY_CHANGED_EVENT = 'mostrand-gui:request-history-changed';
export const HISTORY_LIMIT = 100;

export interface HistoryEntry extends RequestDiagnostics {
  /** Null when the call failed without a reply. */
  status: number | null;
  id: string;
}

export type NewHistoryEntry = Omit<HistoryEntry, 'id'>;

function readHeaders(value: unknown): Record<string, string> {
  const headers: Record<string, string> = {};
  if (!isRecord(value)) return headers;
  for (const [name, text] of Object.entries(value)) {
    if (typeof text === 'string') headers[name] = text;
  }
  return headers;
}

/**
 * One stored element, read member by member: a member of the wrong kind is left out, headers
 * that are no object read as none. An element is skipped when it cannot be listed or replayed:
 * no text id, method or URL, a status that is neither a number nor null, or a body that is not
 * text (replaying without it would send another request).
 */
function readEntry(element: unknown): HistoryEntry | null {
  if (!isRecord(element)) return null;
  const { id, method, url, status, body } = element;
  if (typeof id !== 'string' || typeof method !== 'string' || typeof url !== 'string') return null;
  if (status !== null && (typeof status !== 'number' || !Number.isFinite(status))) return null;
  if (body !== undefined && body !== null && typeof body !== 'string') return null;
  const entry: Partial<HistoryEntry> = { method, url, headers: readHeaders(element.headers) };
  if (typeof body === 'string') entry.body = body;
  if (typeof element.requestedAt === 'string') entry.requestedAt = element.requestedAt;
  if (typeof element.durationMs === 'number' && Number.isFinite(element.durationMs))
    entry.durationMs = element.durationMs;
  if (typeof element.errorMessage === 'string') entry.errorMessage = element.errorMessage;
  if (typeof element.hint === 'string') entry.hint = element.hint;
  entry.status = status;
  entry.id = id;
  return entry as HistoryEntry;
}

export function readHistory(): HistoryEntry[] {
  const text = localStorage.getItem(HISTORY_KEY);
  if (!text) return [];
  const parsed = readJson(text);
  // A damaged element must not take the History view down with it.
  if (!Array.isArray(parsed)) return [];
  return parsed.map(readEntry).filter((entry): entry is HistoryEntry => entry !== null);
}

export function writeHistory(entries: HistoryEntry[]): void {
  localStorage.setItem(HISTORY_KEY, JSON.stringify(entries));
  window.dispatchEvent(new Event(HISTORY_CHANGED_EVENT));
}

/** The entry as stored: members in their fixed order, absent ones left out, no credential. */
function recordedEntry(entry: NewHistoryEntry): HistoryEntry {
  const recorded: Partial<HistoryEntry> = {
    method: entry.method,
    url: entry.url,
    headers: redactHeaders(entry.headers),
  };
  if (entry.body !== undefined) recorded.body = entry.body;
  recorded.requestedAt = entry.requestedAt;
  recorded.durationMs = entry.durationMs;
  if (entry.errorMessage !== undefined) recorded.errorMessage = entry.errorMessage;
  if (entry.hint !== undefined) recorded.hint = entry.hint;
  recorded.status = entry.status;
  recorded.id = generateId('hist');
  return recorded as HistoryEntry;
}

function isQuotaError(error: unknown): boolean {
  return (
    error instanceof DOMException &&
    (error.name === 'QuotaExceededError' ||
      error.name === 'NS_ERROR_DOM_QUOTA_REACHED' ||
      error.code === 22)
  );
}

/** Characters the whole storage holds, keys and values, as its quota counts them. */
function storedLength(): number {
  let length = 0;
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i) ?? '';
    length += key.length + (localStorage.getItem(key)?.length ?? 0);
  }
  return length;
}

/** Whether the history is what fills the storage: its text is at least half of all stored. */
function historyFillsStorage(): boolean {
  const own = HISTORY_KEY.length + (localStorage.getItem(HISTORY_KEY)?.length ?? 0);
  return 2 * own >= storedLength();
}

/**
 * Puts the entry first and cuts the list to the limit. When the history itself fills the
 * storage (large uploads fill it quickly) the older half of the earlier entries goes and the
 * write is tried once more. When other records fill it, its entries would go for room that is
 * not the history's: the refusal then reaches the caller with the list untouched, as does a
 * second refusal. Answers the id the entry is stored under.
 */
export function addHistoryEntry(entry: NewHistoryEntry): string {
  const recorded = recordedEntry(entry);
  const list = [recorded, ...readHistory()].slice(0, HISTORY_LIMIT);
  try {
    writeHistory(list);
  } catch (error) {
    if (!isQuotaError(error) || !historyFillsStorage()) throw error;
    writeHistory(list.slice(0, 1 + Math.floor((list.length - 1) / 2)));
  }
  return recorded.id;
}

export function deleteHistoryEntry(id: string): void {
  writeHistory(readHistory().filter((entry) => entry.id !== id));
}

export function clearHistory(): void {
  writeHistory([]);
}
