// Local storage with a small quota, refusing a write as the web view refuses one past its 5 MiB.
import { vi } from 'vitest';

/** The web view's own text for a refused write. */
export const QUOTA_MESSAGE = 'The quota has been exceeded.';

/**
 * What a text costs the web view's quota: a byte a character while every character is at most
 * U+00FF, else two bytes for each of them (the whole text is then held in 16-bit units). One
 * character above U+00FF thus halves what a value may hold: 5 MiB are 5 242 880 characters of
 * ASCII but 2 621 440 of any text with a dash "–" in it.
 */
export function quotaCost(text: string): number {
  return /[^\u0000-\u00ff]/.test(text) ? 2 * text.length : text.length;
}

/** What the storage's keys and values cost its quota together. */
export function storedCost(storage: Storage = localStorage): number {
  let cost = 0;
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i) ?? '';
    cost += quotaCost(key) + quotaCost(storage.getItem(key) ?? '');
  }
  return cost;
}

/** The web view's quota for an origin's local storage: 5 MiB over all keys and values. */
export const WEB_VIEW_QUOTA = 5 * 1024 * 1024;

// Keys of an odd and an even length.
const FILLER_KEYS = ['test:filler', 'test:fillers'];

export interface QuotaStorage {
  /** Fills the storage with a record of nobody's so that `room` bytes are left. */
  leaveRoom(room: number): void;
  /** Stores a record of nobody's that costs `bytes`, whatever the storage holds besides. */
  othersHold(bytes: number): void;
  /** The setItem calls since the limit was set, the refused ones included. */
  writes(): number;
}

/**
 * From now on a write that would leave the storage holding more than `quota` bytes, counted as
 * the web view counts them (`quotaCost`), throws a QuotaExceededError and changes nothing, as
 * the web view's does. Undone by `vi.restoreAllMocks()`.
 */
export function limitLocalStorage(quota: number): QuotaStorage {
  const realSetItem = Storage.prototype.setItem;
  const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (
    this: Storage,
    key: string,
    value: string,
  ) {
    const before = this.getItem(key);
    const text = String(value);
    const replaced = before === null ? 0 : quotaCost(key) + quotaCost(before);
    if (storedCost(this) - replaced + quotaCost(key) + quotaCost(text) > quota)
      throw new DOMException(QUOTA_MESSAGE, 'QuotaExceededError');
    realSetItem.call(this, key, text);
  });
  // A record of nobody's that costs `bytes`, its key included. The test's own storage holds no
  // more than 5 000 000 characters: the record is written beyond Latin-1, at two bytes a
  // character, its key's length making up an odd byte.
  const fillWith = (bytes: number) => {
    for (const key of FILLER_KEYS) localStorage.removeItem(key);
    const key = FILLER_KEYS.find((k) => (bytes - k.length) % 2 === 0)!;
    if (bytes < key.length) throw new Error(`No record costs ${bytes} bytes`);
    realSetItem.call(localStorage, key, '\u2013'.repeat((bytes - key.length) / 2));
  };
  return {
    leaveRoom(room) {
      if (room < 0) throw new Error('No room to leave');
      for (const key of FILLER_KEYS) localStorage.removeItem(key);
      const fill = quota - storedCost() - room;
      if (fill < 0) throw new Error(`The storage already holds more than ${quota - room}`);
      fillWith(fill);
    },
    othersHold: fillWith,
    writes: () => setItem.mock.calls.length,
  };
}
