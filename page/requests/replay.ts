// Forms the request that replays a history entry, deciding where the active credentials may go.
import type { ConnectionSettings } from './connections';
import type { HistoryEntry } from './historyStore';
import type { PreparedRequest } from './requestExecutor';
import { basicAuthHeader, type HeaderMap } from './requestBuilder';

export const REDACTED_BASIC = 'Basic <redacted>';

/** True when the URL lies under the connection's address, not merely beginning with the same text. */
export function belongsToServer(url: string, cdrUrl: string): boolean {
  const base = cdrUrl.replace(/\/+$/, '');
  return base !== '' && url.startsWith(base) && url.charAt(base.length) === '/';
}

function withoutAuthorization(headers: HeaderMap): HeaderMap {
  const copy: HeaderMap = {};
  for (const [name, value] of Object.entries(headers)) {
    if (name.toLowerCase() !== 'authorization') copy[name] = value;
  }
  return copy;
}

/**
 * The entry's request with the active connection's credentials, only when the entry was made
 * against that server; otherwise without any credential. Fails, before anything is sent, when
 * the credentials cannot be encoded for Basic authorisation.
 */
export function prepareReplay(entry: HistoryEntry, settings: ConnectionSettings): PreparedRequest {
  const headers = withoutAuthorization(entry.headers ?? {});
  const redactedHeaders = { ...headers };
  // Credentials of one server never go to another, so they are only worked out for their own.
  const authorization = belongsToServer(entry.url, settings.cdrUrl)
    ? basicAuthHeader(settings)
    : null;
  if (authorization !== null) {
    headers.Authorization = authorization;
    redactedHeaders.Authorization = REDACTED_BASIC;
  }
  const request: PreparedRequest = {
    method: entry.method,
    url: entry.url,
    headers,
    redactedHeaders,
  };
  if (entry.body !== undefined) request.body = entry.body;
  return request;
}

/** The path and query of an absolute URL, or the text unchanged when it is none. */
export function displayPath(url: string): string {
  try {
    const parsed = new URL(url);
    return parsed.pathname + parsed.search;
  } catch {
    return url;
  }
}
