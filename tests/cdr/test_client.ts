// A small fetch wrapper for the server's own tests.
import { ADMIN_BASE, OPENEHR_BASE } from './context.ts';
import type { CdrServer } from './server.ts';

export interface Answer {
  status: number;
  headers: Headers;
  text: string;
  json: () => any; // eslint-disable-line @typescript-eslint/no-explicit-any
}

export function basic(user: string, password: string): string {
  return 'Basic ' + Buffer.from(`${user}:${password}`, 'latin1').toString('base64');
}

/** Sends one request below the REST base path (or the admin path) with the server's credentials. */
export async function call(
  server: CdrServer,
  method: string,
  path: string,
  opts: {
    headers?: Record<string, string>;
    body?: string;
    admin?: boolean;
    auth?: string | null;
  } = {},
): Promise<Answer> {
  const headers: Record<string, string> = { Accept: 'application/json', ...opts.headers };
  const auth = opts.auth === undefined ? basic(server.username, server.password) : opts.auth;
  if (auth !== null) headers.Authorization = auth;
  const res = await fetch(`${server.url}${opts.admin ? ADMIN_BASE : OPENEHR_BASE}${path}`, {
    method,
    headers,
    body: opts.body,
    redirect: 'manual',
  });
  const text = await res.text();
  return { status: res.status, headers: res.headers, text, json: () => JSON.parse(text) };
}

export const aql = (server: CdrServer, body: Record<string, unknown>): Promise<Answer> =>
  call(server, 'POST', '/query/aql', {
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
