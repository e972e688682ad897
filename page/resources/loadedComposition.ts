// What "Load current" takes from the version it fetched.
import { responseJson, wrappedText } from '../components/jsonValues';
import { megabytes, REPLY_BOUND_BYTES } from '../components/keptResponse';

/**
 * The composition's own version uid (`uid.value`), which the next update names in `If-Match`;
 * null when the text is no JSON or names none. `value`, when given, is the value the text was
 * written from and is used instead of reading the text again.
 */
export function loadedVersionUid(response: string, value?: unknown): string | null {
  const uid = wrappedText(responseJson(response, value), 'uid');
  return uid !== '' ? uid : null;
}

/** Said for a version past the reply bound: the host kept it aside, and there is no text to edit. */
export function compositionTooLargeLine(bytes: number): string {
  return (
    `The composition is too large to load into the editor (${megabytes(bytes)}, more than the ` +
    `${megabytes(REPLY_BOUND_BYTES)} this program shows).`
  );
}
