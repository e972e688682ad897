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

export interface QuotaStorage {
  /** Fills the storage with a record of nobody's so that `room` bytes are left. */
  leaveRoom(room: number): void;
}

/**
 * From now on a write that would leave the storage holding more than `quota` bytes, counted as
 * the web view counts them (`quotaCost`), throws a QuotaExceededError and changes nothing, as
 * the web view's does. Undone by `vi.restoreAllMocks()`.
 */
export function limitLocalStorage(quota: number): QuotaStorage {
  const realSetItem = Storage.prototype.setItem;
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (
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
  return {
    leaveRoom(room) {
      if (room < 0) throw new Error('No room to leave');
      const filler = 'test:filler';
      localStorage.removeItem(filler);
      const fill = quota - storedCost() - filler.length - room;
      if (fill < 0) throw new Error(`The storage already holds more than ${quota - room}`);
      realSetItem.call(localStorage, filler, 'x'.repeat(fill));
    },
  };
}
