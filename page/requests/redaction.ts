// Masks credentials in a copy of request headers: what diagnostics and the history may hold.

const CREDENTIAL_HEADERS = new Set(['authorization', 'proxy-authorization', 'cookie']);

export const REDACTED = '<redacted>';

/** Keeps an authorisation scheme word ("Basic", "Bearer") so the record still tells how it was sent. */
function maskValue(name: string, value: string): string {
  if (name === 'cookie') return REDACTED;
  const scheme = /^\s*([A-Za-z0-9!#$%&'*+.^_`|~-]+)\s+\S/.exec(value);
  return scheme ? `${scheme[1]} ${REDACTED}` : REDACTED;
}

/** A copy of the headers, in their order, with every credential header masked whatever its letter case. */
export function redactHeaders(headers: Record<string, string>): Record<string, string> {
  const copy: Record<string, string> = {};
  for (const [name, value] of Object.entries(headers)) {
    const lower = name.toLowerCase();
    copy[name] = CREDENTIAL_HEADERS.has(lower) ? maskValue(lower, String(value)) : value;
  }
  return copy;
}
