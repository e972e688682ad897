// Checks a connection before it is stored; a refused one keeps the editor's values untouched.
import type { Connection } from './connections';

export const NAME_REQUIRED = 'Enter a name for the connection.';
export const URL_REQUIRED = 'Enter the CDR URL.';
export const URL_NOT_HTTP = 'The CDR URL must be an absolute http:// or https:// address.';
export const URL_HOLDS_CREDENTIALS =
  'The CDR URL must not contain a user name or password; enter them in the Username and Password fields.';
export const USERNAME_HOLDS_COLON =
  'The user name cannot contain ":" — Basic authorisation separates the user name from the password with it.';

/** The reason the connection cannot be saved, or null when it can. */
export function connectionProblem(connection: Connection): string | null {
  if (connection.name === '') return NAME_REQUIRED;
  if (connection.cdrUrl === '') return URL_REQUIRED;
  let url: URL;
  try {
    url = new URL(connection.cdrUrl);
  } catch {
    return URL_NOT_HTTP;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return URL_NOT_HTTP;
  // Credentials inside the address would be stored and recorded in clear text.
  if (url.username !== '' || url.password !== '') return URL_HOLDS_CREDENTIALS;
  if (connection.username.includes(':')) return USERNAME_HOLDS_COLON;
  return null;
}
