// The requests of the stored-query views.
import { apiPath } from '../requests/apiPath';
import type { RunOptions } from '../requests/useRequestRunner';

export const STORED_QUERIES_PATH = '/definition/query';

export const EMPTY_QUERY_MESSAGE = 'Paste an AQL query or choose a file before submitting.';

export function listStoredQueriesRequest(): RunOptions {
  return { method: 'GET', path: STORED_QUERIES_PATH };
}

/** Name, version and text are sent trimmed; without a version the server numbers it. */
export function storeQueryRequest(name: string, version: string | null, aql: string): RunOptions {
  const trimmedName = name.trim();
  const path =
    version === null ? apiPath`/${trimmedName}` : apiPath`/${trimmedName}/${version.trim()}`;
  return {
    method: 'PUT',
    path: STORED_QUERIES_PATH + path,
    headers: { 'Content-Type': 'text/plain' },
    body: aql.trim(),
  };
}

/** Reads one version; name and version go as typed. */
export function readStoredQueryRequest(name: string, version: string): RunOptions {
  return { method: 'GET', path: STORED_QUERIES_PATH + apiPath`/${name}/${version}` };
}

/** Deletes one version: below the administration base path, never the openEHR one. */
export function deleteStoredQueryRequest(name: string, version: string): RunOptions {
  return { method: 'DELETE', path: apiPath`/query/${name}/${version}`, admin: true };
}
