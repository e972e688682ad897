// Local storage with a small quota, refusing a write as the web view refuses one past its 5 MiB.
import { vi } from 'vitest';

/** The web view's own text for a refused write. */
export const QUOTA_MESSAGE = 'The quota has been exceeded.';

/** Characters the storage holds, keys and values, as its quota counts them. */
export function storedCharacters(storage: Storage = localStorage): number {
  let length = 0;
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i) ?? '';
    length += key.length + (storage.getItem(key)?.length ?? 0);
  }
  return length;
}

export interface QuotaStorage {
  /** Fills the storage with a record of nobody's so that `room` characters are left. */
  leaveRoom(room: number): void;
}

/**
 * From now on a write that would take the storage past `quota` characters throws a
 * QuotaExceededError and changes nothing; a write that does not grow the storage always passes.
 * Undone by `vi.restoreAllMocks()`.
 */
export function limitLocalStorage(quota: number): QuotaStorage {
  const realSetItem = Storage.prototype.setItem;
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (
    this: Storage,
    key: string,
    value: string,
  ) {
    const before = this.getItem(key);
    const grows = String(value).length - (before === null ? -key.length : before.length);
    if (grows > 0 && storedCharacters(this) + grows > quota)
      throw new DOMException(QUOTA_MESSAGE, 'QuotaExceededError');
    realSetItem.call(this, key, value);
  });
  return {
    leaveRoom(room) {
      const filler = 'test:filler';
      localStorage.removeItem(filler);
      const fill = quota - storedCharacters() - filler.length - room;
      if (fill < 0) throw new Error(`The storage already holds more than ${quota - room}`);
      realSetItem.call(localStorage, filler, 'x'.repeat(fill));
    },
  };
}
