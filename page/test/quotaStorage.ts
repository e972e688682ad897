// Local storage with a small quota, refusing a write as the web view refuses one past its 5 MiB.
import { vi } from 'vitest';
import { storedCost, storedTextCost } from '../requests/storageCost';

/** The web view's own text for a refused write. */
export const QUOTA_MESSAGE = 'The quota has been exceeded.';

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
 * the web view counts them (`storedTextCost`), throws a QuotaExceededError and changes nothing, as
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
    const replaced = before === null ? 0 : storedTextCost(key) + storedTextCost(before);
    if (storedCost(this) - replaced + storedTextCost(key) + storedTextCost(text) > quota)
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
