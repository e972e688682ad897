// ADL 1.4 templates and stored queries, and the administrative deletion of a stored query.
import {
  emptyReply,
  HttpError,
  jsonReply,
  prefersRepresentation,
  wantsXml,
  xmlReply,
} from './http.ts';
import { enc, link, type Ctx, type Route } from './context.ts';
import { exampleReply } from './composition_io.ts';
import { readTemplate, templateListEntry, webTemplate, type TemplateRecord } from './template.ts';

const VERSION_RE = /^\d+\.\d+\.\d+$/;

function template(ctx: Ctx): TemplateRecord {
  const id = ctx.params.template_id ?? '';
  const t = ctx.store.templates.get(id);
  if (!t) throw new HttpError(404, `Template with id ${id} not found.`);
  return t;
}

function templateReply(
  ctx: Ctx,
  status: number,
  t: TemplateRecord,
  headers: Record<string, string> = {},
): ReturnType<Route['handle']> {
  return wantsXml(ctx.headers.accept)
    ? xmlReply(status, t.xml, headers)
    : jsonReply(status, webTemplate(t), headers);
}

function queryLink(ctx: Ctx, name: string, version: string): string {
  return link(ctx, `/definition/query/${enc(name)}/${enc(version)}`);
}

function storeQuery(ctx: Ctx, version: string | undefined): ReturnType<Route['handle']> {
  const name = ctx.params.name ?? '';
  if (name.trim() === '') throw new HttpError(400, 'The query name must not be empty.');
  if (version !== undefined && !VERSION_RE.test(version))
    throw new HttpError(400, `Version "${version}" is not of the form 1.0.0.`);
  const type = ctx.query.get('query_type') ?? 'AQL';
  if (type !== 'AQL') throw new HttpError(400, `Query type ${type} is not supported.`);
  const q = ctx.body.trim();
  if (!/^select\b[\s\S]*\bfrom\b/i.test(q))
    throw new HttpError(400, 'The request body must hold an AQL query (SELECT ... FROM ...).');
  const entry = ctx.store.storeQuery(name, version, q);
  const headers = { Location: queryLink(ctx, entry.name, entry.version) };
  return prefersRepresentation(ctx.headers.prefer)
    ? jsonReply(200, entry, headers)
    : emptyReply(200, headers);
}

export const DEFINITION_ROUTES: Route[] = [
  {
    method: 'GET',
    base: 'openehr',
    path: '/definition/template/adl1.4',
    statuses: [200, 204],
    handle: (ctx) => {
      if (ctx.emptyTemplateList) return emptyReply(204);
      return jsonReply(200, [...ctx.store.templates.values()].map(templateListEntry));
    },
  },
  {
    method: 'POST',
    base: 'openehr',
    path: '/definition/template/adl1.4',
    statuses: [201, 400, 409],
    handle: (ctx) => {
      const t = readTemplate(ctx.body, ctx.store.now());
      if (ctx.store.templates.has(t.templateId))
        throw new HttpError(409, `Template with id ${t.templateId} already exists.`);
      ctx.store.templates.set(t.templateId, t);
      const headers = { Location: link(ctx, `/definition/template/adl1.4/${enc(t.templateId)}`) };
      return prefersRepresentation(ctx.headers.prefer)
        ? templateReply(ctx, 201, t, headers)
        : emptyReply(201, headers);
    },
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/definition/template/adl1.4/{template_id}',
    statuses: [200, 404],
    handle: (ctx) => templateReply(ctx, 200, template(ctx)),
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/definition/template/adl1.4/{template_id}/example',
    statuses: [200, 400, 404],
    handle: (ctx) => exampleReply(ctx, template(ctx), ctx.query.get('format') ?? 'JSON'),
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/definition/query',
    statuses: [200],
    handle: (ctx) => jsonReply(200, ctx.store.storedQueries),
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/definition/query/{name}',
    statuses: [200],
    handle: (ctx) => jsonReply(200, ctx.store.queryVersions(ctx.params.name ?? '')),
  },
  {
    method: 'PUT',
    base: 'openehr',
    path: '/definition/query/{name}',
    statuses: [200, 400, 409],
    handle: (ctx) => storeQuery(ctx, undefined),
  },
  {
    method: 'PUT',
    base: 'openehr',
    path: '/definition/query/{name}/{version}',
    statuses: [200, 400, 409],
    handle: (ctx) => storeQuery(ctx, ctx.params.version),
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/definition/query/{name}/{version}',
    statuses: [200, 404],
    handle: (ctx) => {
      const { name = '', version = '' } = ctx.params;
      const q = ctx.store.findQuery(name, version);
      if (!q) throw new HttpError(404, `Query ${name} version ${version} not found.`);
      return jsonReply(200, q);
    },
  },
  {
    method: 'DELETE',
    base: 'admin',
    path: '/query/{name}/{version}',
    statuses: [204, 404],
    handle: (ctx) => {
      ctx.store.deleteQuery(ctx.params.name ?? '', ctx.params.version ?? '');
      return emptyReply(204);
    },
  },
];
