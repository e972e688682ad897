// Finding the route of a request path, or the 404/405 a real server gives.
import { ADMIN_BASE, OPENEHR_BASE, type Route } from './context.ts';
import { COMPOSITION_ROUTES } from './routes_composition.ts';
import { DEFINITION_ROUTES } from './routes_definition.ts';
import { EHR_ROUTES } from './routes_ehr.ts';
import { QUERY_ROUTES } from './routes_query.ts';
import { HttpError } from './http.ts';

export const ROUTES: Route[] = [
  ...EHR_ROUTES,
  ...COMPOSITION_ROUTES,
  ...QUERY_ROUTES,
  ...DEFINITION_ROUTES,
];

export type RouteMatch = { route: Route; params: Record<string, string> };

function segmentsOf(path: string): string[] {
  return path.split('/').slice(1);
}

function matchPattern(pattern: string[], segs: string[]): Record<string, string> | null {
  if (pattern.length !== segs.length) return null;
  const params: Record<string, string> = {};
  for (let i = 0; i < pattern.length; i++) {
    const p = pattern[i] ?? '';
    const s = segs[i] ?? '';
    if (p.startsWith('{')) {
      if (s === '') return null;
      params[p.slice(1, -1)] = s;
    } else if (p !== s) return null;
  }
  return params;
}

function literalCount(path: string): number {
  return segmentsOf(path).filter((s) => !s.startsWith('{')).length;
}

// More literal segments win, so /ehr/{id}/versioned_ehr_status/version beats a parameter in its place.
const ORDERED = [...ROUTES].sort((a, b) => literalCount(b.path) - literalCount(a.path));

/** The route for a raw request path (without query); throws 404, 405 or 400 as a real server answers. */
export function findRoute(method: string, rawPath: string): RouteMatch {
  let base: Route['base'];
  let rest: string;
  if (rawPath === OPENEHR_BASE || rawPath.startsWith(OPENEHR_BASE + '/')) {
    base = 'openehr';
    rest = rawPath.slice(OPENEHR_BASE.length);
  } else if (rawPath.startsWith(ADMIN_BASE + '/')) {
    base = 'admin';
    rest = rawPath.slice(ADMIN_BASE.length);
  } else throw new HttpError(404, `No resource at ${rawPath}.`);
  if (rest.length > 1 && rest.endsWith('/')) rest = rest.slice(0, -1);
  let segs: string[];
  try {
    segs = segmentsOf(rest).map((s) => decodeURIComponent(s));
  } catch {
    throw new HttpError(400, `The path ${rawPath} holds a malformed percent-encoding.`);
  }
  const allowed: string[] = [];
  for (const route of ORDERED) {
    if (route.base !== base) continue;
    const params = matchPattern(segmentsOf(route.path), segs);
    if (!params) continue;
    if (route.method === method) return { route, params };
    if (!allowed.includes(route.method)) allowed.push(route.method);
  }
  if (allowed.length > 0)
    throw new HttpError(405, `Method ${method} is not allowed on ${rawPath}.`, {
      Allow: allowed.join(', '),
    });
  throw new HttpError(404, `No resource at ${rawPath}.`);
}
