// Ad-hoc AQL queries.
import { AqlError, runAql, type AqlRequest } from './aql.ts';
import { HttpError, isObject, jsonReply, parseJsonBody } from './http.ts';
import { link, type Ctx, type Route } from './context.ts';

function wholeNumber(v: unknown, name: string): number | undefined {
  if (v === undefined || v === null || v === '') return undefined;
  const n = typeof v === 'string' ? Number(v) : v;
  if (typeof n !== 'number' || !Number.isInteger(n) || n < 0)
    throw new HttpError(400, `${name} must be a whole number of zero or more.`);
  return n;
}

function answer(ctx: Ctx, req: AqlRequest): ReturnType<Route['handle']> {
  try {
    return jsonReply(200, runAql(ctx.store, req, link(ctx, '/query/aql')));
  } catch (e) {
    if (e instanceof AqlError)
      throw new HttpError(400, `Could not process the AQL query: ${e.message}`);
    throw e;
  }
}

export const QUERY_ROUTES: Route[] = [
  {
    method: 'POST',
    base: 'openehr',
    path: '/query/aql',
    statuses: [200, 400],
    handle: (ctx) => {
      const body = parseJsonBody(ctx.body);
      if (!isObject(body) || typeof body.q !== 'string' || body.q.trim() === '') {
        throw new HttpError(400, 'The request body must be an object with the AQL text in "q".');
      }
      const params = body.query_parameters;
      if (params !== undefined && params !== null && !isObject(params))
        throw new HttpError(400, 'query_parameters must be an object.');
      return answer(ctx, {
        q: body.q,
        fetch: ctx.ignoreFetch ? undefined : wholeNumber(body.fetch, 'fetch'),
        offset: wholeNumber(body.offset, 'offset'),
        queryParameters: isObject(params) ? params : undefined,
      });
    },
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/query/aql',
    statuses: [200, 400],
    handle: (ctx) => {
      const q = ctx.query.get('q');
      if (!q || q.trim() === '')
        throw new HttpError(400, 'The query parameter q with the AQL text is required.');
      const params: Record<string, unknown> = {};
      const raw = ctx.query.get('query_parameters');
      if (raw) {
        const parsed = parseJsonBody(raw);
        if (!isObject(parsed)) throw new HttpError(400, 'query_parameters must be a JSON object.');
        Object.assign(params, parsed);
      }
      return answer(ctx, {
        q,
        fetch: wholeNumber(ctx.query.get('fetch') ?? undefined, 'fetch'),
        offset: wholeNumber(ctx.query.get('offset') ?? undefined, 'offset'),
        queryParameters: params,
      });
    },
  },
];
