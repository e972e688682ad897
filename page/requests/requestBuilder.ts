// Forms every REST request: URL, headers with Basic authorisation, and the masked copy.
import { invokeCommand } from '../components/bridge';
import type { ConnectionSettings } from './connections';
import { fetchHeldBody, markReplyStage, type HeldBody } from './heldBody';
import { redactHeaders } from './redaction';

export const OPENEHR_BASE_PATH = '/mostrand/rest/openehr/v1';
export const ADMIN_BASE_PATH = '/mostrand/rest/admin';

export type HeaderMap = Record<string, string>;
export type QueryValue = string | number | boolean | null | undefined;

export interface RequestOptions {
  /** Below the base path, beginning with "/"; identifiers in it are already percent-encoded. */
  path: string;
  accept?: string;
  headers?: HeaderMap;
  /** Members in order; absent (undefined or null) values are left out. */
  query?: Record<string, QueryValue>;
  admin?: boolean;
}

export interface BuiltRequest {
  url: string;
  headers: HeaderMap;
  redactedHeaders: HeaderMap;
}

export interface ApiRequestInput {
  method: string;
  url: string;
  headers?: HeaderMap;
  body?: string;
}

export interface ApiResponse {
  status: number;
  headers: HeaderMap;
  /** Empty when the body was kept aside. */
  body: string;
  /** A body too large for the page, kept aside by the host until it is saved. */
  keptBody?: { id: string; bytes: number };
}

/** The host's reply: a body larger than a few pages comes apart from it, named by its id. */
interface HostApiResponse extends ApiResponse {
  heldBody?: HeldBody;
  timings?: { transferMs: number };
}

/** Credentials that Basic authorisation cannot carry, one byte per character. */
export class CredentialEncodingError extends Error {
  constructor(field: 'user name' | 'password') {
    super(
      `The ${field} of the active connection holds a character that Basic authorisation cannot send ` +
        '(only characters up to U+00FF are allowed). Change it in Settings.',
    );
    this.name = 'CredentialEncodingError';
  }
}

const BEYOND_LATIN1 = /[^\u0000-\u00ff]/;

/** The Authorization value for the connection, or null when it asks for none. */
export function basicAuthHeader(settings: ConnectionSettings): string | null {
  if (settings.authType !== 'basic' || settings.username === '') return null;
  if (BEYOND_LATIN1.test(settings.username)) throw new CredentialEncodingError('user name');
  if (BEYOND_LATIN1.test(settings.password)) throw new CredentialEncodingError('password');
  // btoa reads each character as one byte, which is exactly the Latin-1 encoding wanted here.
  return `Basic ${btoa(`${settings.username}:${settings.password}`)}`;
}

function queryString(query: Record<string, QueryValue>): string {
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(query)) {
    if (value !== undefined && value !== null) params.append(name, String(value));
  }
  return params.toString();
}

export function buildRequest(settings: ConnectionSettings, options: RequestOptions): BuiltRequest {
  const base = options.admin ? ADMIN_BASE_PATH : OPENEHR_BASE_PATH;
  let url = settings.cdrUrl.replace(/\/+$/, '') + base + options.path;
  const query = options.query ? queryString(options.query) : '';
  if (query !== '') url += `?${query}`;

  const headers: HeaderMap = { Accept: options.accept ?? 'application/json', ...options.headers };
  const authorization = basicAuthHeader(settings);
  if (authorization !== null) headers.Authorization = authorization;
  return { url, headers, redactedHeaders: redactHeaders(headers) };
}

/**
 * Hands one request to the host's api_request command and returns its reply, the body read in
 * full: a body the host held apart is fetched (once) before the reply is returned.
 */
export async function sendApiRequest(request: ApiRequestInput): Promise<ApiResponse> {
  const apiRequest: Record<string, unknown> = {
    method: request.method,
    url: request.url,
    headers: request.headers ?? {},
  };
  if (request.body !== undefined) apiRequest.body = request.body;
  const reply = await invokeCommand<HostApiResponse>('api_request', { request: apiRequest });
  const { heldBody, timings, ...response } = reply;
  markReplyStage('reply', { transferMs: timings?.transferMs ?? 0, bytes: heldBody?.bytes ?? 0 });
  if (heldBody) response.body = await fetchHeldBody(heldBody);
  return response;
}
