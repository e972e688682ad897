// The text a reply body is shown, copied and downloaded as.
import { indentJson } from './indentation';
import type { CodeLanguage } from './types';

/**
 * JSON indented from the value read from it (the body is kept as the server sent it); any other
 * body as it is held.
 */
export function shownResponseText(
  response: string,
  language: CodeLanguage,
  value?: unknown,
): string {
  return language === 'json' && value !== undefined ? indentJson(value) : response;
}
