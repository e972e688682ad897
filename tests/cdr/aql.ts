// Running the AQL subset over the store and answering a RESULT_SET.
import { AqlError, parseAql, type AqlQuery, type Operand, type Segment } from './aql_parse.ts';
import { isObject } from './http.ts';
import type { Json } from './rm.ts';
import type { CdrStore } from './store.ts';
import { latest } from './versioned.ts';

export { AqlError };

export interface AqlRequest {
  q: string;
  fetch?: number;
  offset?: number;
  queryParameters?: Record<string, unknown>;
}

type Binding = Record<string, unknown>;

function matchesPredicate(v: unknown, predicate: string): boolean {
  const id =
    predicate
      .split(',')[0]
      ?.trim()
      .replace(/^['"]|['"]$/g, '') ?? '';
  return isObject(v) && (v.archetype_node_id === id || (isObject(v.name) && v.name.value === id));
}

function walk(value: unknown, segments: Segment[]): unknown {
  let cur = value;
  for (const s of segments) {
    if (Array.isArray(cur)) cur = cur[0];
    if (!isObject(cur)) return null;
    cur = cur[s.name];
    if (s.predicate !== undefined) {
      const list: unknown[] = Array.isArray(cur) ? cur : [cur];
      cur = list.find((x) => matchesPredicate(x, s.predicate ?? ''));
    }
    if (cur === undefined) return null;
  }
  return cur ?? null;
}

function evaluate(o: Operand, b: Binding, params: Record<string, unknown>): unknown {
  if (o.kind === 'literal') return o.value;
  if (o.kind === 'param') return params[o.name];
  if (!(o.variable in b)) throw new AqlError(`unknown variable "${o.variable}"`);
  return walk(b[o.variable], o.segments);
}

function compare(a: unknown, op: string, b: unknown): boolean {
  if (
    a === null ||
    a === undefined ||
    b === null ||
    b === undefined ||
    typeof a === 'object' ||
    typeof b === 'object'
  ) {
    return op === '!=' ? a !== b : false;
  }
  const numeric = typeof a === 'number' || typeof b === 'number';
  const x = numeric ? Number(a) : String(a);
  const y = numeric ? Number(b) : String(b);
  switch (op) {
    case '=':
      return x === y;
    case '!=':
      return x !== y;
    case '<':
      return x < y;
    case '<=':
      return x <= y;
    case '>':
      return x > y;
    default:
      return x >= y;
  }
}

function ehrObject(store: CdrStore, ehrId: string): Json {
  const r = store.ehr(ehrId);
  return {
    system_id: { value: store.systemId },
    ehr_id: { value: r.ehrId },
    ehr_status: latest(r.status)?.data ?? null,
    time_created: { value: r.timeCreated },
  };
}

function bindings(store: CdrStore, query: AqlQuery): Binding[] {
  const out: Binding[] = [];
  for (const r of store.ehrs.values()) {
    const e = ehrObject(store, r.ehrId);
    if (!query.compositionVar) {
      out.push({ [query.ehrVar]: e });
      continue;
    }
    for (const vo of r.compositions.values()) {
      const v = latest(vo);
      if (!v || v.changeType === 'deleted') continue;
      if (query.compositionArchetype && v.data.archetype_node_id !== query.compositionArchetype)
        continue;
      out.push({ [query.ehrVar]: e, [query.compositionVar]: v.data });
    }
  }
  return out;
}

function substitute(q: string, params: Record<string, unknown>): string {
  return q.replace(/'(?:[^']|'')*'|\$([A-Za-z_]\w*)/g, (m, name: string | undefined) => {
    if (name === undefined) return m;
    const v = params[name];
    return typeof v === 'number' || typeof v === 'boolean'
      ? String(v)
      : `'${String(v).replace(/'/g, "''")}'`;
  });
}

/** Runs a query; throws AqlError for anything outside the subset or a missing parameter. */
export function runAql(store: CdrStore, req: AqlRequest, href: string): Json {
  const query = parseAql(req.q);
  const params = req.queryParameters ?? {};
  const used = [...query.conditions.flatMap((c) => [c.left, c.right])].filter(
    (o) => o.kind === 'param',
  );
  for (const o of used) {
    if (o.kind === 'param' && !(o.name in params))
      throw new AqlError(`no value given for the parameter $${o.name}`);
  }
  const vars = new Set([query.ehrVar, ...(query.compositionVar ? [query.compositionVar] : [])]);
  for (const it of [...query.items.map((i) => i.path), ...query.orderBy.map((o) => o.path)]) {
    if (!vars.has(it.variable)) throw new AqlError(`unknown variable "${it.variable}"`);
  }
  let bs = bindings(store, query).filter((b) =>
    query.conditions.every((c) =>
      compare(evaluate(c.left, b, params), c.op, evaluate(c.right, b, params)),
    ),
  );
  const counting = query.items.some((i) => i.count);
  if (counting && query.items.some((i) => !i.count))
    throw new AqlError('COUNT cannot be mixed with plain columns');
  for (const o of query.orderBy) {
    bs = [...bs].sort((a, b) => {
      const x = String(evaluate(o.path, a, params) ?? '');
      const y = String(evaluate(o.path, b, params) ?? '');
      return (x < y ? -1 : x > y ? 1 : 0) * (o.desc ? -1 : 1);
    });
  }
  let rows: unknown[][];
  if (counting) {
    rows = [
      query.items.map((i) => {
        const vals = bs
          .map((b) => evaluate(i.path, b, params))
          .filter((v) => v !== null && v !== undefined);
        return i.distinct ? new Set(vals.map((v) => JSON.stringify(v))).size : vals.length;
      }),
    ];
  } else {
    rows = bs.map((b) => query.items.map((i) => evaluate(i.path, b, params)));
    if (query.distinct) {
      const seen = new Set<string>();
      rows = rows.filter((r) => !seen.has(JSON.stringify(r)) && !!seen.add(JSON.stringify(r)));
    }
  }
  const skip = (query.offset ?? 0) + (req.offset ?? 0);
  const limits = [query.top, query.limit, req.fetch].filter((x): x is number => x !== undefined);
  rows = rows.slice(skip, limits.length > 0 ? skip + Math.min(...limits) : undefined);
  return {
    meta: {
      _href: href,
      _type: 'RESULTSET',
      _schema_version: '1.0.0',
      _created: new Date().toISOString(),
      _executed_aql: substitute(req.q, params),
      resultsize: rows.length,
      ...(req.fetch !== undefined ? { fetch: req.fetch } : {}),
      ...(req.offset !== undefined ? { offset: req.offset } : {}),
    },
    q: req.q,
    columns: query.items.map((i, n) => ({
      name: i.alias ?? `#${n}`,
      path: i.count
        ? i.text
        : '/' +
          i.path.segments
            .map((s) => s.name + (s.predicate !== undefined ? `[${s.predicate}]` : ''))
            .join('/'),
    })),
    rows,
  };
}
