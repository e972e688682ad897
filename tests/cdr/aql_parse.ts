// Reading the AQL subset the server answers: SELECT paths or COUNTs FROM EHR [CONTAINS COMPOSITION] WHERE ... AND ...

export class AqlError extends Error {}

export type Operand =
  | { kind: 'path'; variable: string; segments: Segment[]; text: string }
  | { kind: 'literal'; value: string | number | boolean }
  | { kind: 'param'; name: string };

export interface Segment {
  name: string;
  predicate?: string;
}

export interface Condition {
  left: Operand;
  op: string;
  right: Operand;
}

export interface SelectItem {
  count: boolean;
  distinct: boolean;
  path: Extract<Operand, { kind: 'path' }>;
  alias?: string;
  text: string;
}

export interface AqlQuery {
  distinct: boolean;
  top?: number;
  items: SelectItem[];
  ehrVar: string;
  compositionVar?: string;
  compositionArchetype?: string;
  conditions: Condition[];
  orderBy: { path: Extract<Operand, { kind: 'path' }>; desc: boolean }[];
  limit?: number;
  offset?: number;
}

type Token = { t: 'word' | 'string' | 'number' | 'param' | 'punct'; v: string; at: number };

function tokenize(q: string): Token[] {
  const out: Token[] = [];
  let i = 0;
  while (i < q.length) {
    const c = q[i] ?? '';
    if (/\s/.test(c)) {
      i++;
    } else if (q.startsWith('--', i)) {
      const nl = q.indexOf('\n', i);
      i = nl < 0 ? q.length : nl;
    } else if (c === "'" || c === '"') {
      let j = i + 1;
      let v = '';
      for (;;) {
        if (j >= q.length) throw new AqlError(`unterminated string literal at position ${i}`);
        if (q[j] === c) {
          if (q[j + 1] === c) {
            v += c;
            j += 2;
            continue;
          }
          break;
        }
        v += q[j];
        j++;
      }
      out.push({ t: 'string', v, at: i });
      i = j + 1;
    } else if (c === '$') {
      const m = /^\$([A-Za-z_]\w*)/.exec(q.slice(i));
      if (!m) throw new AqlError(`malformed parameter at position ${i}`);
      out.push({ t: 'param', v: m[1] ?? '', at: i });
      i += m[0].length;
    } else if (/[0-9]/.test(c) || (c === '-' && /[0-9]/.test(q[i + 1] ?? ''))) {
      const m = /^-?\d+(\.\d+)?/.exec(q.slice(i));
      out.push({ t: 'number', v: m?.[0] ?? c, at: i });
      i += m?.[0].length ?? 1;
    } else if (/[A-Za-z_]/.test(c)) {
      let j = i;
      while (j < q.length && /[\w/\-.:[]/.test(q[j] ?? '')) {
        if (q[j] === '[') {
          const close = q.indexOf(']', j);
          if (close < 0) throw new AqlError(`unterminated predicate at position ${j}`);
          j = close + 1;
        } else j++;
      }
      out.push({ t: 'word', v: q.slice(i, j), at: i });
      i = j;
    } else {
      const two = q.slice(i, i + 2);
      if (['!=', '<>', '<=', '>='].includes(two)) {
        out.push({ t: 'punct', v: two, at: i });
        i += 2;
      } else if ('(),=<>'.includes(c)) {
        out.push({ t: 'punct', v: c, at: i });
        i++;
      } else throw new AqlError(`unexpected character "${c}" at position ${i}`);
    }
  }
  return out;
}

function splitPath(text: string): { variable: string; segments: Segment[] } {
  const parts: string[] = [];
  let depth = 0;
  let cur = '';
  for (const ch of text) {
    if (ch === '[') depth++;
    if (ch === ']') depth--;
    if (ch === '/' && depth === 0) {
      parts.push(cur);
      cur = '';
    } else cur += ch;
  }
  parts.push(cur);
  const segs = parts.map((p) => {
    const m = /^([A-Za-z_][\w-]*)(\[(.*)\])?$/.exec(p);
    if (!m) throw new AqlError(`malformed path "${text}"`);
    return m[3] !== undefined ? { name: m[1] ?? '', predicate: m[3].trim() } : { name: m[1] ?? '' };
  });
  const [first, ...rest] = segs;
  if (!first || first.predicate !== undefined) throw new AqlError(`malformed path "${text}"`);
  return { variable: first.name, segments: rest };
}

const KEYWORDS = new Set([
  'SELECT',
  'FROM',
  'WHERE',
  'AND',
  'OR',
  'NOT',
  'CONTAINS',
  'ORDER',
  'BY',
  'LIMIT',
  'OFFSET',
  'AS',
  'TOP',
  'DISTINCT',
  'ASC',
  'DESC',
  'ASCENDING',
  'DESCENDING',
]);

export function parseAql(q: string): AqlQuery {
  const toks = tokenize(q);
  let p = 0;
  const peek = (): Token | undefined => toks[p];
  const isKw = (kw: string): boolean => peek()?.t === 'word' && peek()?.v.toUpperCase() === kw;
  const expectKw = (kw: string): void => {
    if (!isKw(kw))
      throw new AqlError(`expected ${kw}${peek() ? ` but found "${peek()?.v}"` : ' at the end'}`);
    p++;
  };
  const expectPunct = (v: string): void => {
    if (peek()?.t !== 'punct' || peek()?.v !== v)
      throw new AqlError(`expected "${v}"${peek() ? ` but found "${peek()?.v}"` : ' at the end'}`);
    p++;
  };
  const path = (): Extract<Operand, { kind: 'path' }> => {
    const t = peek();
    if (t?.t !== 'word' || KEYWORDS.has(t.v.toUpperCase()))
      throw new AqlError(`expected a path${t ? ` but found "${t.v}"` : ' at the end'}`);
    p++;
    return { kind: 'path', ...splitPath(t.v), text: t.v };
  };
  const operand = (): Operand => {
    const t = peek();
    if (!t) throw new AqlError('unexpected end of query');
    if (t.t === 'string') {
      p++;
      return { kind: 'literal', value: t.v };
    }
    if (t.t === 'number') {
      p++;
      return { kind: 'literal', value: Number(t.v) };
    }
    if (t.t === 'param') {
      p++;
      return { kind: 'param', name: t.v };
    }
    if (t.t === 'word' && /^(true|false)$/i.test(t.v)) {
      p++;
      return { kind: 'literal', value: t.v.toLowerCase() === 'true' };
    }
    return path();
  };
  const int = (what: string): number => {
    const t = peek();
    if (t?.t !== 'number' || !/^\d+$/.test(t.v))
      throw new AqlError(`expected a whole number after ${what}`);
    p++;
    return Number(t.v);
  };

  expectKw('SELECT');
  const query: AqlQuery = { distinct: false, items: [], ehrVar: '', conditions: [], orderBy: [] };
  if (isKw('DISTINCT')) {
    p++;
    query.distinct = true;
  }
  if (isKw('TOP')) {
    p++;
    query.top = int('TOP');
  }
  for (;;) {
    const start = peek()?.at ?? q.length;
    let item: SelectItem;
    if (isKw('COUNT') && toks[p + 1]?.v === '(') {
      p += 2;
      const distinct = isKw('DISTINCT');
      if (distinct) p++;
      const pth = path();
      expectPunct(')');
      item = { count: true, distinct, path: pth, text: '' };
    } else {
      item = { count: false, distinct: false, path: path(), text: '' };
    }
    const last = toks[p - 1];
    item.text = q.slice(start, (last?.at ?? 0) + (last?.v.length ?? 0));
    if (isKw('AS')) {
      p++;
      const a = peek();
      if (a?.t !== 'word' || !/^[A-Za-z_]\w*$/.test(a.v))
        throw new AqlError('expected an alias after AS');
      item.alias = a.v;
      p++;
    }
    query.items.push(item);
    if (peek()?.v === ',') p++;
    else break;
  }
  expectKw('FROM');
  expectKw('EHR');
  const ehr = peek();
  if (ehr?.t === 'word' && !KEYWORDS.has(ehr.v.toUpperCase())) {
    const m = /^([A-Za-z_]\w*)(\[(.*)\])?$/.exec(ehr.v);
    if (!m) throw new AqlError(`malformed EHR variable "${ehr.v}"`);
    query.ehrVar = m[1] ?? '';
    p++;
    if (m[3] !== undefined) query.conditions.push(...parsePredicate(m[3], query.ehrVar));
  }
  if (isKw('CONTAINS')) {
    p++;
    expectKw('COMPOSITION');
    const c = peek();
    if (c?.t !== 'word' || KEYWORDS.has(c.v.toUpperCase()))
      throw new AqlError('expected a variable after COMPOSITION');
    const m = /^([A-Za-z_]\w*)(\[(.*)\])?$/.exec(c.v);
    if (!m) throw new AqlError(`malformed COMPOSITION variable "${c.v}"`);
    query.compositionVar = m[1];
    if (m[3] !== undefined) query.compositionArchetype = m[3].trim();
    p++;
  }
  if (isKw('WHERE')) {
    p++;
    for (;;) {
      const left = operand();
      const op = peek();
      if (op?.t !== 'punct' || !['=', '!=', '<>', '<', '<=', '>', '>='].includes(op.v))
        throw new AqlError('expected a comparison operator');
      p++;
      query.conditions.push({ left, op: op.v === '<>' ? '!=' : op.v, right: operand() });
      if (isKw('AND')) p++;
      else if (isKw('OR')) throw new AqlError('OR is not supported by this server');
      else break;
    }
  }
  if (isKw('ORDER')) {
    p++;
    expectKw('BY');
    for (;;) {
      const pth = path();
      let desc = false;
      if (isKw('DESC') || isKw('DESCENDING')) {
        desc = true;
        p++;
      } else if (isKw('ASC') || isKw('ASCENDING')) p++;
      query.orderBy.push({ path: pth, desc });
      if (peek()?.v === ',') p++;
      else break;
    }
  }
  if (isKw('LIMIT')) {
    p++;
    query.limit = int('LIMIT');
    if (isKw('OFFSET')) {
      p++;
      query.offset = int('OFFSET');
    }
  }
  if (peek()) throw new AqlError(`unexpected "${peek()?.v}" at position ${peek()?.at}`);
  if (!query.ehrVar) throw new AqlError('the EHR needs a variable name');
  return query;
}

/** A predicate such as ehr_id/value='x' on the EHR variable, as conditions. */
function parsePredicate(text: string, variable: string): Condition[] {
  const inner = parseAql(
    `SELECT ${variable} FROM EHR ${variable} WHERE ${text.replace(/^([A-Za-z_])/, `${variable}/$1`)}`,
  );
  return inner.conditions;
}
