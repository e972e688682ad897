// Reply values and the small bits of HTTP the routes share.
import { STATUS_CODES } from 'node:http';

export interface Reply {
  status: number;
  headers?: Record<string, string>;
  body?: string;
}

export const JSON_TYPE = 'application/json';
export const XML_TYPE = 'application/xml';

/** Thrown by a route to answer with an error body; the server turns it into a reply. */
export class HttpError extends Error {
  readonly status: number;
  readonly headers: Record<string, string>;
  constructor(status: number, message: string, headers: Record<string, string> = {}) {
    super(message);
    this.status = status;
    this.headers = headers;
  }
}

export function jsonReply(
  status: number,
  value: unknown,
  headers: Record<string, string> = {},
): Reply {
  return {
    status,
    headers: { 'Content-Type': JSON_TYPE, ...headers },
    body: JSON.stringify(value, null, 2),
  };
}

export function xmlReply(
  status: number,
  text: string,
  headers: Record<string, string> = {},
): Reply {
  return { status, headers: { 'Content-Type': XML_TYPE, ...headers }, body: text };
}

export function emptyReply(status: number, headers: Record<string, string> = {}): Reply {
  return { status, headers };
}

export function errorReply(
  status: number,
  message: string,
  headers: Record<string, string> = {},
): Reply {
  return jsonReply(status, { error: STATUS_CODES[status] ?? 'Error', message }, headers);
}

/** XML when the client names an XML type before any JSON type. */
export function wantsXml(accept: string | undefined): boolean {
  if (!accept) return false;
  const a = accept.toLowerCase();
  const x = a.search(/(application|text)\/xml/);
  if (x < 0) return false;
  const j = a.indexOf('json');
  return j < 0 || x < j;
}

/** False when the client accepts neither JSON nor XML (nor anything). */
export function acceptsJsonOrXml(accept: string | undefined): boolean {
  if (accept === undefined || accept.trim() === '') return true;
  const a = accept.toLowerCase();
  return (
    a.includes('json') || a.includes('xml') || a.includes('*/*') || a.includes('application/*')
  );
}

/** The entity tag without quotes and weak marker, as If-Match carries it. */
export function unquoteTag(value: string): string {
  let v = value.trim();
  if (v.startsWith('W/')) v = v.slice(2);
  if (v.length >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.slice(1, -1);
  return v;
}

export function prefersRepresentation(prefer: string | undefined): boolean {
  return !!prefer && /return\s*=\s*representation/i.test(prefer);
}

export function isXmlType(contentType: string | undefined): boolean {
  return !!contentType && /(application|text)\/([\w.+-]*\+)?xml/i.test(contentType);
}

export function isJsonType(contentType: string | undefined): boolean {
  return !!contentType && /application\/([\w.+-]*\+)?json/i.test(contentType);
}

const MAX_JSON_DEPTH = 200;

function deeperThan(v: unknown, max: number): boolean {
  const stack: [unknown, number][] = [[v, 0]];
  while (stack.length > 0) {
    const [x, d] = stack.pop() as [unknown, number];
    if (d > max) return true;
    if (x && typeof x === 'object') for (const c of Object.values(x)) stack.push([c, d + 1]);
  }
  return false;
}

/** Parses a JSON body; 400 when it is none, or nested deeper than any RM object. */
export function parseJsonBody(body: string): unknown {
  let v: unknown;
  try {
    v = JSON.parse(body);
  } catch (e) {
    throw new HttpError(400, `The request body is not valid JSON: ${(e as Error).message}`);
  }
  if (deeperThan(v, MAX_JSON_DEPTH))
    throw new HttpError(400, `The request body is nested deeper than ${MAX_JSON_DEPTH} levels.`);
  return v;
}

export function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}
