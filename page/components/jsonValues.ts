// Reading values of unknown shape: what local storage holds and what a server answered.

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Coerces a stored member to text: numbers and booleans as written, anything else empty. */
export function asText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return '';
}

/** The value of a JSON text, or undefined when the text is no JSON. */
export function readJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/**
 * The value a response body stands for: the one it was written from when the caller holds it,
 * else its text read anew (undefined when that is no JSON).
 */
export function responseJson(text: string, value?: unknown): unknown {
  return value !== undefined ? value : readJson(text);
}

/** The text of `record[member].value`, the openEHR wrapper of an id, or null. */
export function wrappedText(value: unknown, member: string): string | null {
  if (!isRecord(value)) return null;
  const wrapper = value[member];
  if (!isRecord(wrapper)) return null;
  return typeof wrapper.value === 'string' ? wrapper.value : null;
}
