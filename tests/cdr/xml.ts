// A small XML reader and writer: enough for OPT templates and the canonical XML of RM objects.

export interface XmlElement {
  /** Local name, without a namespace prefix. */
  name: string;
  attrs: Record<string, string>;
  children: XmlElement[];
  text: string;
}

export class XmlError extends Error {}

const ENTITIES: Record<string, string> = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };

function decodeEntities(s: string, at: number): string {
  return s.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);|&/g, (m, ref: string | undefined) => {
    if (ref === undefined) throw new XmlError(`bare "&" near offset ${at}`);
    if (ref.startsWith('#')) {
      const code = ref[1] === 'x' ? parseInt(ref.slice(2), 16) : parseInt(ref.slice(1), 10);
      if (!Number.isFinite(code) || code > 0x10ffff)
        throw new XmlError(`bad character reference ${m}`);
      return String.fromCodePoint(code);
    }
    const e = ENTITIES[ref];
    if (e === undefined) throw new XmlError(`unknown entity ${m}`);
    return e;
  });
}

function localName(qname: string): string {
  const i = qname.indexOf(':');
  return i < 0 ? qname : qname.slice(i + 1);
}

const NAME = /^[A-Za-z_][\w.:-]*/;
// Deeper documents are refused, so that reading them back into objects cannot exhaust the stack.
const MAX_DEPTH = 500;

/** Parses a whole document and returns its root element; throws XmlError on anything malformed. */
export function parseXml(text: string): XmlElement {
  let i = 0;
  const stack: XmlElement[] = [];
  let root: XmlElement | null = null;
  const n = text.length;
  while (i < n) {
    const lt = text.indexOf('<', i);
    const chunk = text.slice(i, lt < 0 ? n : lt);
    if (chunk.trim() !== '' || (stack.length > 0 && chunk !== '')) {
      const top = stack[stack.length - 1];
      if (!top) throw new XmlError(`text outside the root element near offset ${i}`);
      top.text += decodeEntities(chunk, i);
    }
    if (lt < 0) break;
    i = lt;
    if (text.startsWith('<?', i)) {
      const end = text.indexOf('?>', i);
      if (end < 0) throw new XmlError('unterminated processing instruction');
      i = end + 2;
    } else if (text.startsWith('<!--', i)) {
      const end = text.indexOf('-->', i);
      if (end < 0) throw new XmlError('unterminated comment');
      i = end + 3;
    } else if (text.startsWith('<![CDATA[', i)) {
      const end = text.indexOf(']]>', i);
      const top = stack[stack.length - 1];
      if (end < 0 || !top) throw new XmlError('misplaced or unterminated CDATA section');
      top.text += text.slice(i + 9, end);
      i = end + 3;
    } else if (text.startsWith('<!', i)) {
      throw new XmlError('document type declarations are not accepted');
    } else if (text.startsWith('</', i)) {
      const end = text.indexOf('>', i);
      if (end < 0) throw new XmlError('unterminated end tag');
      const name = localName(text.slice(i + 2, end).trim());
      const top = stack.pop();
      if (!top || top.name !== name)
        throw new XmlError(`unexpected end tag </${name}> near offset ${i}`);
      i = end + 1;
    } else {
      const m = NAME.exec(text.slice(i + 1, i + 200));
      if (!m) throw new XmlError(`malformed tag near offset ${i}`);
      const el: XmlElement = { name: localName(m[0]), attrs: {}, children: [], text: '' };
      i += 1 + m[0].length;
      for (;;) {
        while (i < n && /\s/.test(text[i] ?? '')) i++;
        if (text.startsWith('/>', i) || text[i] === '>') break;
        const am = /^([A-Za-z_][\w.:-]*)\s*=\s*("([^"<]*)"|'([^'<]*)')/.exec(
          text.slice(i, i + 4096),
        );
        if (!am) throw new XmlError(`malformed attribute near offset ${i}`);
        el.attrs[am[1] ?? ''] = decodeEntities(am[3] ?? am[4] ?? '', i);
        i += am[0].length;
      }
      const parent = stack[stack.length - 1];
      if (parent) parent.children.push(el);
      else if (root) throw new XmlError('more than one root element');
      else root = el;
      if (text.startsWith('/>', i)) {
        i += 2;
      } else {
        i += 1;
        stack.push(el);
        if (stack.length > MAX_DEPTH)
          throw new XmlError(`elements nested deeper than ${MAX_DEPTH}`);
      }
    }
  }
  if (stack.length > 0)
    throw new XmlError(`element <${stack[stack.length - 1]?.name}> is not closed`);
  if (!root) throw new XmlError('no root element');
  return root;
}

export function child(el: XmlElement | undefined, name: string): XmlElement | undefined {
  return el?.children.find((c) => c.name === name);
}

export function childText(el: XmlElement | undefined, ...path: string[]): string | undefined {
  let cur = el;
  for (const p of path) cur = child(cur, p);
  return cur?.text.trim();
}

// XML 1.0 cannot carry most control characters, not even as references.
const ILLEGAL_XML = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g;

export function escapeXml(s: string): string {
  return s
    .replace(ILLEGAL_XML, '\ufffd')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

export const OPENEHR_NS = 'http://schemas.openehr.org/v1';
export const XSI_NS = 'http://www.w3.org/2001/XMLSchema-instance';

// Members that the canonical XML carries as attributes rather than elements.
const ATTRIBUTE_MEMBERS = new Set(['archetype_node_id']);

function writeElement(
  name: string,
  value: unknown,
  indent: string,
  out: string[],
  rootAttrs = '',
): void {
  if (Array.isArray(value)) {
    for (const v of value) writeElement(name, v, indent, out);
    return;
  }
  if (value === null || value === undefined) return;
  if (typeof value !== 'object') {
    out.push(`${indent}<${name}${rootAttrs}>${escapeXml(String(value))}</${name}>`);
    return;
  }
  const obj = value as Record<string, unknown>;
  let attrs = rootAttrs;
  // a root element names its type itself, unless the type is a subtype (ORIGINAL_VERSION in <version>)
  if (typeof obj._type === 'string' && (rootAttrs === '' || obj._type !== name.toUpperCase()))
    attrs += ` xsi:type="${escapeXml(obj._type)}"`;
  for (const k of ATTRIBUTE_MEMBERS) {
    if (typeof obj[k] === 'string') attrs += ` ${k}="${escapeXml(obj[k])}"`;
  }
  const members = Object.entries(obj).filter(([k]) => k !== '_type' && !ATTRIBUTE_MEMBERS.has(k));
  if (members.length === 0) {
    out.push(`${indent}<${name}${attrs}/>`);
    return;
  }
  out.push(`${indent}<${name}${attrs}>`);
  for (const [k, v] of members) writeElement(k, v, indent + '  ', out);
  out.push(`${indent}</${name}>`);
}

/** The canonical XML of an object in its canonical JSON form, under the given root element. */
export function jsonToXml(rootName: string, value: Record<string, unknown>): string {
  const out = ['<?xml version="1.0" encoding="UTF-8"?>'];
  writeElement(rootName, value, '', out, ` xmlns="${OPENEHR_NS}" xmlns:xsi="${XSI_NS}"`);
  return out.join('\n') + '\n';
}

// Members that are lists in the RM, even when the XML holds one of them.
const LIST_MEMBERS = new Set([
  'items',
  'content',
  'events',
  'audits',
  'links',
  'other_participations',
  'mappings',
  'participations',
]);
const NUMBER_MEMBERS = new Set(['magnitude', 'precision', 'numerator', 'denominator', 'size']);
const BOOLEAN_MEMBERS = new Set(['is_queryable', 'is_modifiable']);

function leafValue(name: string, text: string): unknown {
  if (NUMBER_MEMBERS.has(name) && text.trim() !== '' && Number.isFinite(Number(text)))
    return Number(text);
  if (BOOLEAN_MEMBERS.has(name)) {
    if (text.trim() === 'true') return true;
    if (text.trim() === 'false') return false;
  }
  return text;
}

/** The canonical JSON form of an element of canonical XML (the reverse of jsonToXml). */
export function xmlToJson(el: XmlElement): Record<string, unknown> {
  const obj: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(el.attrs)) {
    if (localName(k) === 'type' && k.includes(':')) obj._type = v;
    else if (ATTRIBUTE_MEMBERS.has(k)) obj[k] = v;
  }
  for (const c of el.children) {
    const hasStructure =
      c.children.length > 0 ||
      Object.keys(c.attrs).some((k) => k.endsWith(':type') || ATTRIBUTE_MEMBERS.has(k));
    const v = hasStructure ? xmlToJson(c) : leafValue(c.name, c.text);
    if (LIST_MEMBERS.has(c.name)) {
      const list = (obj[c.name] as unknown[] | undefined) ?? [];
      list.push(v);
      obj[c.name] = list;
    } else {
      obj[c.name] = v;
    }
  }
  return obj;
}
