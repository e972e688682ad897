// COMPOSITION and VERSIONED_COMPOSITION.
import { compositionReply, readComposition } from './composition_io.ts';
import {
  enc,
  link,
  represent,
  requireIfMatch,
  versionAtTime,
  type Ctx,
  type Route,
} from './context.ts';
import { emptyReply, HttpError, jsonReply, prefersRepresentation } from './http.ts';
import type { Json } from './rm.ts';
import {
  atTime,
  byUid,
  latest,
  objectUidOf,
  originalVersionJson,
  parseInstant,
  revisionHistoryJson,
  versionedObjectJson,
  type Version,
  type Versioned,
} from './versioned.ts';

function headersOf(ctx: Ctx, ehrId: string, v: Version<Json>): Record<string, string> {
  return {
    Location: link(ctx, `/ehr/${enc(ehrId)}/composition/${enc(v.uid)}`),
    ETag: `"${v.uid}"`,
    'Last-Modified': new Date(v.timeCommitted).toUTCString(),
  };
}

function versioned(ctx: Ctx, param: string): Versioned<Json> {
  return ctx.store.composition(ctx.params.ehr_id ?? '', objectUidOf(ctx.params[param] ?? ''));
}

function templateOf(ctx: Ctx, comp: Json) {
  const details = comp.archetype_details as Json | undefined;
  const id = (details?.template_id as Json | undefined)?.value;
  return typeof id === 'string' ? ctx.store.templates.get(id) : undefined;
}

/** The version a path uid names: a version uid exactly, an object uid at a time or its latest. */
function selectVersion(ctx: Ctx, vo: Versioned<Json>, uid: string): Version<Json> {
  if (uid.includes('::')) {
    const v = byUid(vo, uid);
    if (!v) throw new HttpError(404, `Composition version ${uid} not found.`);
    return v;
  }
  const at = versionAtTime(ctx, parseInstant);
  const v = at === undefined ? latest(vo) : atTime(vo, at);
  if (!v)
    throw new HttpError(
      404,
      `Composition ${uid} did not exist at ${ctx.query.get('version_at_time')}.`,
    );
  return v;
}

function versionReply(
  ctx: Ctx,
  vo: Versioned<Json>,
  v: Version<Json>,
): ReturnType<Route['handle']> {
  return represent(
    ctx,
    200,
    originalVersionJson(vo, v, ctx.store.systemId, v.data),
    'version',
    headersOf(ctx, vo.ownerId, v),
  );
}

export const COMPOSITION_ROUTES: Route[] = [
  {
    method: 'POST',
    base: 'openehr',
    path: '/ehr/{ehr_id}/composition',
    statuses: [201, 400, 404, 422],
    handle: (ctx) => {
      const ehr = ctx.store.ehr(ctx.params.ehr_id ?? '');
      const { comp, template } = readComposition(ctx);
      const vo = ctx.store.createComposition(ehr.ehrId, comp);
      const v = latest(vo) as Version<Json>;
      const headers = headersOf(ctx, ehr.ehrId, v);
      return prefersRepresentation(ctx.headers.prefer)
        ? compositionReply(ctx, 201, v.data, template, headers)
        : emptyReply(201, headers);
    },
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/composition/{uid}',
    statuses: [200, 204, 400, 404],
    handle: (ctx) => {
      const vo = versioned(ctx, 'uid');
      const v = selectVersion(ctx, vo, ctx.params.uid ?? '');
      if (v.changeType === 'deleted') return emptyReply(204, headersOf(ctx, vo.ownerId, v));
      return compositionReply(
        ctx,
        200,
        v.data,
        templateOf(ctx, v.data),
        headersOf(ctx, vo.ownerId, v),
      );
    },
  },
  {
    method: 'PUT',
    base: 'openehr',
    path: '/ehr/{ehr_id}/composition/{uid}',
    statuses: [200, 204, 400, 404, 412, 422],
    handle: (ctx) => {
      const vo = versioned(ctx, 'uid');
      const ifMatch = requireIfMatch(ctx);
      const { comp, template } = readComposition(ctx);
      const v = ctx.store.updateComposition(vo.ownerId, vo.uid, ifMatch, comp);
      const headers = headersOf(ctx, vo.ownerId, v);
      return prefersRepresentation(ctx.headers.prefer)
        ? compositionReply(ctx, 200, v.data, template, headers)
        : emptyReply(204, headers);
    },
  },
  {
    method: 'DELETE',
    base: 'openehr',
    path: '/ehr/{ehr_id}/composition/{preceding_version_uid}',
    statuses: [204, 400, 404, 409],
    handle: (ctx) => {
      const uid = ctx.params.preceding_version_uid ?? '';
      if (!uid.includes('::'))
        throw new HttpError(
          400,
          `"${uid}" is not a version uid; delete names the version it replaces.`,
        );
      const vo = versioned(ctx, 'preceding_version_uid');
      const cur = latest(vo);
      if (!cur || cur.changeType === 'deleted')
        throw new HttpError(404, `Composition ${vo.uid} is already deleted.`);
      if (cur.uid !== uid)
        throw new HttpError(409, `${uid} is not the latest version; the latest is ${cur.uid}.`);
      const v = ctx.store.updateComposition(vo.ownerId, vo.uid, uid, cur.data, {
        changeType: 'deleted',
      });
      return emptyReply(204, headersOf(ctx, vo.ownerId, v));
    },
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_composition/{versioned_object_uid}',
    statuses: [200, 404],
    handle: (ctx) =>
      represent(
        ctx,
        200,
        versionedObjectJson(versioned(ctx, 'versioned_object_uid'), 'VERSIONED_COMPOSITION'),
        'versioned_composition',
      ),
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_composition/{versioned_object_uid}/revision_history',
    statuses: [200, 404],
    handle: (ctx) =>
      jsonReply(
        200,
        revisionHistoryJson(versioned(ctx, 'versioned_object_uid'), ctx.store.systemId),
      ),
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_composition/{versioned_object_uid}/version',
    statuses: [200, 400, 404],
    handle: (ctx) => {
      const vo = versioned(ctx, 'versioned_object_uid');
      return versionReply(ctx, vo, selectVersion(ctx, vo, vo.uid));
    },
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_composition/{versioned_object_uid}/version/{version_uid}',
    statuses: [200, 404],
    handle: (ctx) => {
      const vo = versioned(ctx, 'versioned_object_uid');
      const v = byUid(vo, ctx.params.version_uid ?? '');
      if (!v)
        throw new HttpError(
          404,
          `Version ${ctx.params.version_uid} not found in composition ${vo.uid}.`,
        );
      return versionReply(ctx, vo, v);
    },
  },
];
