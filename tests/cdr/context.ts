// What a route receives and gives back.
import { errorReply, HttpError, jsonReply, wantsXml, xmlReply, type Reply } from './http.ts';
import type { Json } from './rm.ts';
import type { CdrStore } from './store.ts';
import { jsonToXml } from './xml.ts';

export interface Ctx {
  method: string;
  params: Record<string, string>;
  query: URLSearchParams;
  /** Request headers by lower-case name. */
  headers: Record<string, string | undefined>;
  body: string;
  store: CdrStore;
  /** Base of absolute links: "http://127.0.0.1:PORT". */
  origin: string;
  emptyTemplateList: boolean;
  ignoreFetch?: boolean;
}

export interface Route {
  method: 'GET' | 'POST' | 'PUT' | 'DELETE';
  base: 'openehr' | 'admin';
  /** Path below the base in the API's own notation, e.g. /ehr/{ehr_id}. */
  path: string;
  /** The statuses this operation answers. */
  statuses: number[];
  handle(ctx: Ctx): Reply;
}

export const OPENEHR_BASE = '/mostrand/rest/openehr/v1';
export const ADMIN_BASE = '/mostrand/rest/admin';

/** An RM object as JSON or as canonical XML, as the Accept header asks. */
export function represent(
  ctx: Ctx,
  status: number,
  value: Json,
  rootName: string,
  headers: Record<string, string> = {},
): Reply {
  if (wantsXml(ctx.headers.accept)) return xmlReply(status, jsonToXml(rootName, value), headers);
  return jsonReply(status, value, headers);
}

export function link(ctx: Ctx, path: string): string {
  return `${ctx.origin}${OPENEHR_BASE}${path}`;
}

export function enc(s: string): string {
  return encodeURIComponent(s);
}

/** The If-Match value: 400 when it is missing or empty. */
export function requireIfMatch(ctx: Ctx): string {
  const v = ctx.headers['if-match'];
  const tag =
    v === undefined
      ? ''
      : v
          .trim()
          .replace(/^W\//, '')
          .replace(/^"(.*)"$/, '$1')
          .trim();
  if (tag === '')
    throw new HttpError(
      400,
      'The If-Match header is required and must name the latest version uid.',
    );
  return tag;
}

/** version_at_time from the query as an instant; none when absent, 400 when malformed. */
export function versionAtTime(ctx: Ctx, parse: (t: string) => number): number | undefined {
  const t = ctx.query.get('version_at_time');
  if (t === null || t === '') return undefined;
  const n = parse(t);
  if (Number.isNaN(n))
    throw new HttpError(400, `version_at_time "${t}" is not a valid date and time.`);
  return n;
}

export { errorReply };
