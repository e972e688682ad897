// What "Load current" takes from the version it fetched.
import { responseJson, wrappedText } from '../components/jsonValues';

/**
 * The composition's own version uid (`uid.value`), which the next update names in `If-Match`;
 * null when the text is no JSON or names none. `value`, when given, is the value the text was
 * written from and is used instead of reading the text again.
 */
export function loadedVersionUid(response: string, value?: unknown): string | null {
  const uid = wrappedText(responseJson(response, value), 'uid');
  return uid !== '' ? uid : null;
}
