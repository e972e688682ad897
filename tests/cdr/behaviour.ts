// Switches a test can set to make the server misbehave in chosen ways.
import type { Reply } from './http.ts';
import { escapeXml } from './xml.ts';

export interface Behaviour {
  /** Wait this long before answering. */
  delayMs?: number;
  /** Answer this status and body instead of the real answer. */
  respond?: { status: number; body?: string; headers?: Record<string, string> };
  /** Answer a generated JSON result set of about this many bytes. */
  largeBodyBytes?: number;
  /** Put HOSTILE_TEXT into every text value of the answer. */
  hostile?: boolean;
  /** Answer with a redirect to this location (left alone for the location itself). */
  redirect?: { status?: number; location: string };
  /** Answer 204 with no body for the template list. */
  emptyTemplateList?: boolean;
  /** Answer ad-hoc AQL queries whole, as if no `fetch` had been sent. */
  ignoreFetch?: boolean;
  /** Send the headers and half the body, then close the connection. */
  cutBody?: boolean;
  /** Apply the switches only to requests with this method and path (a suffix of the raw path, or a pattern). */
  match?: { method?: string; path?: string | RegExp };
}

/** Markup, script, control and direction characters that a client must show as plain text. */
export const HOSTILE_TEXT =
  '<img src=x onerror="alert(1)"><script>alert(\'x\')</script>&amp;</td>\u0000\u0007\u001b[31m\u202e\r\n';

export function applies(b: Behaviour, method: string, rawPath: string): boolean {
  const m = b.match;
  if (!m) return true;
  if (m.method && m.method.toUpperCase() !== method) return false;
  if (m.path === undefined) return true;
  return typeof m.path === 'string'
    ? rawPath === m.path || rawPath.endsWith(m.path)
    : m.path.test(rawPath);
}

function hostileJson(v: unknown): unknown {
  if (typeof v === 'string') return v + HOSTILE_TEXT;
  if (Array.isArray(v)) return v.map(hostileJson);
  if (v && typeof v === 'object')
    return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, hostileJson(x)]));
  return v;
}

export function makeHostile(reply: Reply): Reply {
  if (reply.body === undefined || reply.body === '') return reply;
  const type = reply.headers?.['Content-Type'] ?? '';
  if (type.includes('json')) {
    try {
      return { ...reply, body: JSON.stringify(hostileJson(JSON.parse(reply.body)), null, 2) };
    } catch {
      return reply;
    }
  }
  if (type.includes('xml'))
    return {
      ...reply,
      body: reply.body.replace(
        />([^<>]*\S[^<>]*)</g,
        (_m, t: string) => `>${t}${escapeXml(HOSTILE_TEXT)}<`,
      ),
    };
  return { ...reply, body: reply.body + HOSTILE_TEXT };
}

/** The chunks of a JSON result set of about the given size, and their total length in bytes. */
export function largeResultSet(bytes: number): { chunks: () => Generator<string>; length: number } {
  const head =
    '{"meta":{"_type":"RESULTSET","_schema_version":"1.0.0"},"q":"SELECT e/ehr_id/value AS ehr_id, e/note AS note FROM EHR e","columns":[{"name":"ehr_id","path":"/ehr_id/value"},{"name":"note","path":"/note"}],"rows":[';
  const tail = ']}';
  const row = (i: number): string =>
    `["${String(i).padStart(8, '0')}-0000-4000-8000-000000000000","${'x'.repeat(150)}"]`;
  const rowLength = row(0).length + 1;
  const count = Math.max(1, Math.ceil((bytes - head.length - tail.length) / rowLength));
  const length = head.length + tail.length + count * rowLength - 1;
  function* chunks(): Generator<string> {
    yield head;
    let buf = '';
    for (let i = 0; i < count; i++) {
      buf += (i > 0 ? ',' : '') + row(i);
      if (buf.length > 65536) {
        yield buf;
        buf = '';
      }
    }
    yield buf + tail;
  }
  return { chunks, length };
}
