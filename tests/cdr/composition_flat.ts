// The FLAT and STRUCTURED forms of a composition, and back to canonical JSON.
import { HttpError, isObject } from './http.ts';
import type { Json } from './rm.ts';
import { webId } from './template.ts';

interface FlatEntry {
  key: string;
  holder: Json;
  field: string;
}

// Containers the flat paths step over, as the simplified formats do.
const STRUCTURAL = new Set(['HISTORY', 'ITEM_TREE', 'ITEM_LIST', 'ITEM_SINGLE', 'ITEM_TABLE']);
const INDEXED_LISTS = new Set(['content', 'events']);

function obj(v: unknown): Json {
  return isObject(v) ? v : {};
}

function codedEntries(path: string, v: Json, out: FlatEntry[]): void {
  const code = obj(v.defining_code);
  out.push({ key: `${path}|code`, holder: code, field: 'code_string' });
  out.push({ key: `${path}|value`, holder: v, field: 'value' });
  out.push({ key: `${path}|terminology`, holder: obj(code.terminology_id), field: 'value' });
}

function valueEntries(path: string, v: Json, out: FlatEntry[]): void {
  switch (v._type) {
    case 'DV_QUANTITY':
      out.push(
        { key: `${path}|magnitude`, holder: v, field: 'magnitude' },
        { key: `${path}|unit`, holder: v, field: 'units' },
      );
      break;
    case 'DV_CODED_TEXT':
      codedEntries(path, v, out);
      break;
    case 'DV_COUNT':
      out.push({ key: path, holder: v, field: 'magnitude' });
      break;
    default:
      out.push({ key: path, holder: v, field: 'value' });
  }
}

function nodeEntries(path: string, node: Json, out: FlatEntry[]): void {
  if (node._type === 'ELEMENT') {
    if (isObject(node.value)) valueEntries(path, node.value, out);
    return;
  }
  if (isObject(node.time)) out.push({ key: `${path}/time`, holder: node.time, field: 'value' });
  for (const [attr, v] of Object.entries(node)) {
    const list = Array.isArray(v) ? v : [v];
    const seen = new Map<string, number>();
    for (const c of list) {
      if (!isObject(c) || typeof c.archetype_node_id !== 'string') continue;
      if (STRUCTURAL.has(String(c._type))) {
        nodeEntries(path, c, out);
        continue;
      }
      const id = webId(String(obj(c.name).value ?? attr));
      const i = seen.get(id) ?? 0;
      seen.set(id, i + 1);
      nodeEntries(`${path}/${id}${INDEXED_LISTS.has(attr) ? `:${i}` : ''}`, c, out);
    }
  }
}

/** Every leaf of a composition with its flat path. */
function flatEntries(comp: Json, rootId: string): FlatEntry[] {
  const out: FlatEntry[] = [];
  if (isObject(comp.uid)) out.push({ key: `${rootId}/_uid`, holder: comp.uid, field: 'value' });
  for (const m of ['language', 'territory']) {
    const v = obj(comp[m]);
    out.push(
      { key: `${rootId}/${m}|code`, holder: v, field: 'code_string' },
      { key: `${rootId}/${m}|terminology`, holder: obj(v.terminology_id), field: 'value' },
    );
  }
  const context = obj(comp.context);
  out.push({
    key: `${rootId}/context/start_time`,
    holder: obj(context.start_time),
    field: 'value',
  });
  codedEntries(`${rootId}/context/setting`, obj(context.setting), out);
  codedEntries(`${rootId}/category`, obj(comp.category), out);
  out.push({ key: `${rootId}/composer|name`, holder: obj(comp.composer), field: 'name' });
  nodeEntries(rootId, { content: comp.content }, out);
  return out;
}

export function toFlat(comp: Json, rootId: string): Record<string, unknown> {
  const flat: Record<string, unknown> = {};
  for (const e of flatEntries(comp, rootId))
    if (e.holder[e.field] !== undefined) flat[e.key] = e.holder[e.field];
  return flat;
}

/** The structured form: every node below the root a list, leaf attributes as "|name" members. */
export function toStructured(flat: Record<string, unknown>): Json {
  const root: Json = {};
  for (const [key, value] of Object.entries(flat)) {
    const bar = key.indexOf('|');
    const path = bar < 0 ? key : key.slice(0, bar);
    const attr = bar < 0 ? undefined : key.slice(bar);
    const [first = '', ...segs] = path.split('/');
    let cur = (root[first] ??= {}) as Json;
    segs.forEach((seg, n) => {
      const [name = '', idx = '0'] = seg.split(':');
      const list = (cur[name] ??= []) as unknown[];
      const i = Number(idx);
      if (n === segs.length - 1 && attr === undefined) {
        list[i] = value;
        return;
      }
      if (!isObject(list[i])) list[i] = {};
      cur = list[i] as Json;
    });
    if (attr !== undefined) cur[attr] = value;
  }
  return root;
}

function fullyIndexed(key: string): string {
  const bar = key.indexOf('|');
  const path = bar < 0 ? key : key.slice(0, bar);
  const [first = '', ...segs] = path.split('/');
  return (
    [first, ...segs.map((s) => (s.includes(':') ? s : `${s}:0`))].join('/') +
    (bar < 0 ? '' : key.slice(bar))
  );
}

const MAX_STRUCTURED_DEPTH = 100;

/** The flat paths of a structured composition, each segment below the root with its index. */
export function structuredToIndexedFlat(s: Json): Record<string, unknown> {
  const flat: Record<string, unknown> = {};
  const rec = (prefix: string, v: unknown, depth: number): void => {
    // no template is this deep; refusing early keeps the stack safe
    if (depth > MAX_STRUCTURED_DEPTH)
      throw new HttpError(422, 'The STRUCTURED composition is nested deeper than any template.');
    if (Array.isArray(v)) v.forEach((x, i) => rec(`${prefix}:${i}`, x, depth + 1));
    else if (isObject(v)) {
      for (const [k, x] of Object.entries(v)) {
        if (k.startsWith('|')) flat[prefix + k] = x;
        else rec(`${prefix}/${k}`, x, depth + 1);
      }
    } else flat[prefix] = v;
  };
  for (const [k, v] of Object.entries(s)) {
    if (!isObject(v))
      throw new HttpError(
        422,
        "A STRUCTURED composition must hold one object under the template's root id.",
      );
    for (const [m, x] of Object.entries(v)) {
      if (m.startsWith('|')) flat[k + m] = x;
      else rec(`${k}/${m}`, x, 1);
    }
  }
  return flat;
}

const CTX_KEYS: Record<string, string> = {
  'ctx/language': '/language|code',
  'ctx/territory': '/territory|code',
  'ctx/composer_name': '/composer|name',
  'ctx/time': '/context/start_time',
};

/** Fills the example composition with the values of a flat composition; 422 for a path the template has not. */
export function fromFlat(
  example: Json,
  rootId: string,
  flat: Record<string, unknown>,
  indexed = false,
): Json {
  const comp = structuredClone(example);
  const entries = new Map<string, FlatEntry>();
  for (const e of flatEntries(comp, rootId)) entries.set(indexed ? fullyIndexed(e.key) : e.key, e);
  for (const [rawKey, value] of Object.entries(flat)) {
    if (rawKey.startsWith('ctx/') && !(rawKey in CTX_KEYS)) continue;
    const key =
      rawKey in CTX_KEYS
        ? (indexed ? fullyIndexed : (k: string) => k)(rootId + (CTX_KEYS[rawKey] ?? ''))
        : rawKey;
    if (key.endsWith('/_uid') || key.endsWith('/_uid:0')) continue;
    const e = entries.get(key);
    if (!e) throw new HttpError(422, `The template has no path ${rawKey}.`);
    if (typeof e.holder[e.field] === 'number') {
      const n = Number(value);
      if (value === null || value === '' || !Number.isFinite(n))
        throw new HttpError(422, `${rawKey} must be a number.`);
      e.holder[e.field] = n;
    } else {
      if (typeof value === 'object' && value !== null)
        throw new HttpError(422, `${rawKey} must be a single value.`);
      e.holder[e.field] = String(value);
    }
  }
  return comp;
}
