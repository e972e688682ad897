// What the web view's local storage counts against its quota.

/** The web view's quota for the page's origin: 5 MiB over all its keys and values. */
export const LOCAL_STORAGE_QUOTA = 5 * 1024 * 1024;

const BEYOND_LATIN1 = /[^\u0000-\u00ff]/;

/** Whether the storage holds the text in 16-bit units: a character of it lies beyond U+00FF. */
export function isWideText(text: string): boolean {
  return BEYOND_LATIN1.test(text);
}

/**
 * What a text costs: a byte a character, or two for each once one of them is beyond U+00FF. One
 * dash "–" thus halves what a value may hold: 5 MiB are 5 242 880 characters of ASCII but
 * 2 621 440 of a text with a dash in it.
 */
export function storedTextCost(text: string): number {
  return isWideText(text) ? 2 * text.length : text.length;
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
 * other key and value. An estimate: the storage alone knows what it takes.
 */
export function roomForValue(key: string, storage: Storage = localStorage): number {
  return LOCAL_STORAGE_QUOTA - storedCost(storage, key) - storedTextCost(key);
}
