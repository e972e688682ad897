// The request history: every request the views run and every replay, newest first.
import { isRecord, readJson } from '../components/jsonValues';
import type { RequestDiagnostics } from '../components/types';
import { generateId } from './ids';
import { largestAccepted } from './largestAccepted';
import { redactHeaders } from './redaction';
import { isWideText, narrowlyHeld, roomForValue } from './storageCost';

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

/** Stores the list's text and says that the list changed; a refusal changes nothing. */
function storeHistoryText(text: string): void {
  localStorage.setItem(HISTORY_KEY, text);
  window.dispatchEvent(new Event(HISTORY_CHANGED_EVENT));
}

export function writeHistory(entries: HistoryEntry[]): void {
  storeHistoryText(JSON.stringify(entries));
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

export interface AddedEntry {
  /** The id the entry is stored under. */
  id: string;
  /** How many of the oldest entries gave way to it because the storage had no room for them. */
  removed: number;
}

/** The list's text of its first entries, and what that costs the storage, each entry's text given. */
function joinedList(texts: readonly string[]) {
  // Characters and whether any is wide, of the text of the first `count` entries, by count.
  const lengths = [2];
  const wide = [false];
  texts.forEach((text, i) => {
    lengths.push(lengths[i]! + text.length + (i > 0 ? 1 : 0));
    wide.push(wide[i]! || isWideText(text));
  });
  let held = texts;
  const cost = (count: number) => lengths[count]! * (wide[count]! ? 2 : 1);
  return {
    text: (count: number) => `[${held.slice(0, count).join(',')}]`,
    /** What the text of the first `count` entries costs at the least (`storedTextCost`). */
    cost,
    /** The most first entries whose text costs no more than the room. */
    mostWithin(room: number): number {
      let count = 0;
      while (count < texts.length && cost(count + 1) <= room) count++;
      return count;
    },
    /** From now on the text costs the storage no more than `cost` says. */
    narrow(): void {
      held = texts.map(narrowlyHeld);
    },
  };
}

/**
 * Puts the entry first and cuts the list to the limit. When the storage refuses the list for
 * want of room (an upload holds its whole body, and one template nearly fills the web view's
 * 5 MiB), the oldest entries give way, no more than needed. Each entry is written to text once.
 * The room worked out from what the storage holds picks the first list to try and the storage
 * judges: a list one longer than that is tried first and expected to be refused, so a typical
 * add writes once or twice, and a wrong reckoning costs a few tries more (`largestAccepted`).
 * A list refused though it fits the room worked out is held wider than its characters need
 * (`narrowlyHeld`; entries read from a list that held a character beyond Latin-1 are): it is
 * tried again narrowed, once. The refusal of an entry that does not fit even alone reaches the
 * caller with the stored list untouched; a refusal for another reason reaches it at once.
 */
export function addHistoryEntry(entry: NewHistoryEntry): AddedEntry {
  const recorded = recordedEntry(entry);
  const texts = [recorded, ...readHistory()]
    .slice(0, HISTORY_LIMIT)
    .map((kept) => JSON.stringify(kept));
  const list = joinedList(texts);
  const room = roomForValue(HISTORY_KEY);
  let refusal: unknown;
  const stores = (count: number) => {
    try {
      localStorage.setItem(HISTORY_KEY, list.text(count));
      return true;
    } catch (error) {
      if (!isQuotaError(error)) throw error;
      refusal = error;
      return false;
    }
  };
  let narrowed = false;
  const kept = largestAccepted(texts.length, list.mostWithin(room), (count) => {
    if (stores(count)) return true;
    // Narrowing the texts costs a pass over them: only when it may make the list fit.
    if (narrowed || list.cost(count) > room) return false;
    narrowed = true;
    list.narrow();
    return stores(count);
  });
  if (kept === 0) throw refusal;
  window.dispatchEvent(new Event(HISTORY_CHANGED_EVENT));
  return { id: recorded.id, removed: texts.length - kept };
}

export function deleteHistoryEntry(id: string): void {
  writeHistory(readHistory().filter((entry) => entry.id !== id));
}

export function clearHistory(): void {
  writeHistory([]);
}
