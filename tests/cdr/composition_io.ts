// Compositions on the wire: reading what clients send and answering in the four formats.
import { exampleComposition } from './composition_build.ts';
import { fromFlat, structuredToIndexedFlat, toFlat, toStructured } from './composition_flat.ts';
import {
  HttpError,
  isObject,
  isXmlType,
  jsonReply,
  parseJsonBody,
  wantsXml,
  xmlReply,
  type Reply,
} from './http.ts';
import type { Ctx } from './context.ts';
import type { Json } from './rm.ts';
import { webId, type TemplateRecord } from './template.ts';
import { jsonToXml, parseXml, xmlToJson, XmlError } from './xml.ts';

export const FORMATS = ['JSON', 'XML', 'FLAT', 'STRUCTURED'] as const;
export type Format = (typeof FORMATS)[number];

function readFormat(raw: string | null, fallback: Format): Format {
  if (raw === null || raw === '') return fallback;
  const f = raw.toUpperCase();
  if (!(FORMATS as readonly string[]).includes(f))
    throw new HttpError(400, `Unknown format "${raw}"; use JSON, XML, FLAT or STRUCTURED.`);
  return f as Format;
}

export function rootIdOf(t: TemplateRecord): string {
  return webId(t.concept);
}

/** A composition in the format the query (or else Accept) asks for. */
export function compositionReply(
  ctx: Ctx,
  status: number,
  comp: Json,
  t: TemplateRecord | undefined,
  headers: Record<string, string> = {},
): Reply {
  const format = readFormat(ctx.query.get('format'), wantsXml(ctx.headers.accept) ? 'XML' : 'JSON');
  if (format === 'XML') return xmlReply(status, jsonToXml('composition', comp), headers);
  if (format === 'JSON') return jsonReply(status, comp, headers);
  if (!t)
    throw new HttpError(
      400,
      `The template of this composition is not known, so it has no ${format} form.`,
    );
  const flat = toFlat(comp, rootIdOf(t));
  return jsonReply(status, format === 'FLAT' ? flat : toStructured(flat), headers);
}

export function exampleReply(ctx: Ctx, t: TemplateRecord, rawFormat: string): Reply {
  const format = readFormat(rawFormat, 'JSON');
  const comp = exampleComposition(t, { time: ctx.store.now(), composer: 'Example Composer' });
  if (format === 'XML') return xmlReply(200, jsonToXml('composition', comp));
  if (format === 'JSON') return jsonReply(200, comp);
  const flat = toFlat(comp, rootIdOf(t));
  return jsonReply(200, format === 'FLAT' ? flat : toStructured(flat));
}

function templateFor(ctx: Ctx, id: string): TemplateRecord {
  const t = ctx.store.templates.get(id);
  if (!t) throw new HttpError(422, `Template ${id} is not known to this server.`);
  return t;
}

/** The composition a client sent, in canonical JSON; 400 for an unreadable body, 422 for one that is no composition of a known template. */
export function readComposition(ctx: Ctx): { comp: Json; template: TemplateRecord } {
  if (ctx.body.trim() === '') throw new HttpError(400, 'The request body must hold a composition.');
  const format = readFormat(
    ctx.query.get('format'),
    isXmlType(ctx.headers['content-type']) ? 'XML' : 'JSON',
  );
  const templateId = ctx.query.get('templateId') ?? undefined;
  if (format === 'FLAT' || format === 'STRUCTURED') {
    if (!templateId) throw new HttpError(400, `templateId is required for the ${format} format.`);
    const t = templateFor(ctx, templateId);
    const body = parseJsonBody(ctx.body);
    if (!isObject(body)) throw new HttpError(422, `A ${format} composition must be a JSON object.`);
    const example = exampleComposition(t, { time: ctx.store.now(), composer: 'Unknown' });
    const comp =
      format === 'FLAT'
        ? fromFlat(example, rootIdOf(t), body)
        : fromFlat(example, rootIdOf(t), structuredToIndexedFlat(body), true);
    return { comp, template: t };
  }
  let comp: Json;
  if (format === 'XML') {
    try {
      const root = parseXml(ctx.body);
      if (root.name !== 'composition')
        throw new HttpError(422, `Expected a <composition> element but found <${root.name}>.`);
      comp = { _type: 'COMPOSITION', ...xmlToJson(root) };
    } catch (e) {
      if (e instanceof XmlError)
        throw new HttpError(400, `The request body is not valid XML: ${e.message}`);
      throw e;
    }
  } else {
    const body = parseJsonBody(ctx.body);
    if (!isObject(body)) throw new HttpError(422, 'The request body is not a COMPOSITION object.');
    comp = body;
  }
  if (comp._type !== undefined && comp._type !== 'COMPOSITION')
    throw new HttpError(422, `Expected a COMPOSITION but found ${String(comp._type)}.`);
  const details = isObject(comp.archetype_details) ? comp.archetype_details : {};
  const tid = isObject(details.template_id) ? details.template_id.value : undefined;
  if (typeof tid !== 'string')
    throw new HttpError(
      422,
      'The composition names no template (archetype_details/template_id/value).',
    );
  if (templateId !== undefined && templateId !== tid)
    throw new HttpError(422, `The composition is of template ${tid}, not ${templateId}.`);
  const t = templateFor(ctx, tid);
  if (comp.archetype_node_id !== t.archetypeId) {
    throw new HttpError(
      422,
      `The composition's archetype_node_id must be ${t.archetypeId} for template ${tid}.`,
    );
  }
  if (!isObject(comp.name) || typeof comp.name.value !== 'string')
    throw new HttpError(422, 'The composition has no name/value.');
  return { comp: { _type: 'COMPOSITION', ...comp }, template: t };
}
