// What "Load current" takes from the version it fetched.

/**
 * The composition's own version uid (`uid.value`), which the next update names in `If-Match`;
 * null when the text is no JSON or names none. `value`, when given, is the value the text was
 * written from and is used instead of reading the text again.
 */
export function loadedVersionUid(response: string, value?: unknown): string | null {
  let parsed = value;
  if (parsed === undefined) {
    try {
      parsed = JSON.parse(response);
    } catch {
      return null;
    }
  }
  if (typeof parsed !== 'object' || parsed === null) return null;
  const uid = (parsed as { uid?: unknown }).uid;
  if (typeof uid !== 'object' || uid === null) return null;
  const text = (uid as { value?: unknown }).value;
  return typeof text === 'string' && text !== '' ? text : null;
}
