// What the web view's local storage counts against its quota.

/** The web view's quota for the page's origin: 5 MiB over all its keys and values. */
export const LOCAL_STORAGE_QUOTA = 5 * 1024 * 1024;

const BEYOND_LATIN1 = /[^\u0000-\u00ff]/;

/** Whether a character of the text lies beyond U+00FF: then the text is held in 16-bit units. */
export function isWideText(text: string): boolean {
  return BEYOND_LATIN1.test(text);
}

/**
 * What a text costs at the least: a byte a character, or two for each once one of them is beyond
 * U+00FF. One dash "–" thus halves what a value may hold: 5 MiB are 5 242 880 characters of ASCII
 * but 2 621 440 of a text with a dash in it. The storage counts a text by how the engine holds it,
 * though: a text within Latin-1 may be held, and cost, two bytes a character too (`narrowlyHeld`).
 */
export function storedTextCost(text: string): number {
  return isWideText(text) ? 2 * text.length : text.length;
}

/**
 * The same text, held at a byte a character when it lies within Latin-1, so that the storage
 * charges it what `storedTextCost` says. The engine keeps a text in 16-bit units when it came from
 * one that held a character beyond Latin-1: a value read from such a text (`JSON.parse`), a text
 * written of such values (`JSON.stringify`), or joined with one, even when that character is gone.
 * Decoding from UTF-8 gives it a text of one byte a character wherever the characters allow.
 */
export function narrowlyHeld(text: string): string {
  return isWideText(text) ? text : new TextDecoder().decode(new TextEncoder().encode(text));
}

/** What the storage's keys and values cost its quota together, less the key `except` and its value. */
export function storedCost(storage: Storage = localStorage, except?: string): number {
  let cost = 0;
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key === null || key === except) continue;
    cost += storedTextCost(key) + storedTextCost(storage.getItem(key) ?? '');
  }
  return cost;
}

/**
 * What a value under the key may cost as the storage stands: the quota less the key and every
 * other key and value. The most it may cost: the storage, which alone knows what it takes, may
 * hold another value wider than its characters need and take less.
 */
export function roomForValue(key: string, storage: Storage = localStorage): number {
  return LOCAL_STORAGE_QUOTA - storedCost(storage, key) - storedTextCost(key);
}
