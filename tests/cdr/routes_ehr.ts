// EHR, EHR_STATUS and VERSIONED_EHR_STATUS.
import { emptyReply, HttpError, isXmlType, jsonReply, prefersRepresentation } from './http.ts';
import {
  enc,
  link,
  represent,
  requireIfMatch,
  versionAtTime,
  type Ctx,
  type Route,
} from './context.ts';
import { checkEhrStatus, objectRef, readRmBody, type Json } from './rm.ts';
import type { EhrRecord } from './store.ts';
import {
  atTime,
  byUid,
  latest,
  originalVersionJson,
  parseInstant,
  revisionHistoryJson,
  UUID_RE,
  versionedObjectJson,
  type Version,
} from './versioned.ts';

export function ehrJson(ctx: Ctx, r: EhrRecord): Json {
  return {
    system_id: { value: ctx.store.systemId },
    ehr_id: { value: r.ehrId },
    ehr_status: objectRef(latest(r.status)?.uid ?? '', 'EHR_STATUS'),
    ehr_access: objectRef(r.accessUid, 'EHR_ACCESS'),
    time_created: { value: r.timeCreated },
  };
}

function ehrHeaders(ctx: Ctx, r: EhrRecord): Record<string, string> {
  return {
    Location: link(ctx, `/ehr/${enc(r.ehrId)}`),
    ETag: `"${r.ehrId}"`,
    'Last-Modified': new Date(r.timeCreated).toUTCString(),
  };
}

function statusBody(ctx: Ctx): Json | undefined {
  if (ctx.body.trim() === '') return undefined;
  const status = readRmBody(ctx.body, isXmlType(ctx.headers['content-type']), 'ehr_status');
  checkEhrStatus(status);
  return status;
}

function created(ctx: Ctx, r: EhrRecord): ReturnType<Route['handle']> {
  const headers = ehrHeaders(ctx, r);
  return prefersRepresentation(ctx.headers.prefer)
    ? represent(ctx, 201, ehrJson(ctx, r), 'ehr', headers)
    : emptyReply(201, headers);
}

function statusHeaders(ctx: Ctx, r: EhrRecord, v: Version<Json>): Record<string, string> {
  return {
    Location: link(ctx, `/ehr/${enc(r.ehrId)}/ehr_status/${enc(v.uid)}`),
    ETag: `"${v.uid}"`,
    'Last-Modified': new Date(v.timeCommitted).toUTCString(),
  };
}

function statusVersion(ctx: Ctx, r: EhrRecord): Version<Json> {
  const at = versionAtTime(ctx, parseInstant);
  const v = at === undefined ? latest(r.status) : atTime(r.status, at);
  if (!v)
    throw new HttpError(
      404,
      `No EHR_STATUS of EHR ${r.ehrId} existed at ${ctx.query.get('version_at_time')}.`,
    );
  return v;
}

function statusByUid(ctx: Ctx, r: EhrRecord): Version<Json> {
  const v = byUid(r.status, ctx.params.version_uid ?? '');
  if (!v)
    throw new HttpError(
      404,
      `EHR_STATUS version ${ctx.params.version_uid} not found in EHR ${r.ehrId}.`,
    );
  return v;
}

export const EHR_ROUTES: Route[] = [
  {
    method: 'POST',
    base: 'openehr',
    path: '/ehr',
    statuses: [201, 400, 409],
    handle: (ctx) => created(ctx, ctx.store.createEhr({ status: statusBody(ctx) })),
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr',
    statuses: [200, 400, 404],
    handle: (ctx) => {
      const id = ctx.query.get('subject_id');
      const ns = ctx.query.get('subject_namespace');
      if (id === null || ns === null)
        throw new HttpError(400, 'Both subject_id and subject_namespace are required.');
      const r = ctx.store.findEhrBySubject(id, ns);
      if (!r) throw new HttpError(404, `No EHR for subject ${id} in namespace ${ns}.`);
      return represent(ctx, 200, ehrJson(ctx, r), 'ehr');
    },
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}',
    statuses: [200, 404],
    handle: (ctx) =>
      represent(ctx, 200, ehrJson(ctx, ctx.store.ehr(ctx.params.ehr_id ?? '')), 'ehr'),
  },
  {
    method: 'PUT',
    base: 'openehr',
    path: '/ehr/{ehr_id}',
    statuses: [201, 400, 409],
    handle: (ctx) => {
      const id = ctx.params.ehr_id ?? '';
      if (!UUID_RE.test(id))
        throw new HttpError(400, `"${id}" is not a valid EHR id (a UUID is expected).`);
      return created(
        ctx,
        ctx.store.createEhr({ ehrId: id.toLowerCase(), status: statusBody(ctx) }),
      );
    },
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/ehr_status',
    statuses: [200, 400, 404],
    handle: (ctx) => {
      const r = ctx.store.ehr(ctx.params.ehr_id ?? '');
      const v = statusVersion(ctx, r);
      return represent(ctx, 200, v.data, 'ehr_status', statusHeaders(ctx, r, v));
    },
  },
  {
    method: 'PUT',
    base: 'openehr',
    path: '/ehr/{ehr_id}/ehr_status',
    statuses: [200, 204, 400, 404, 412],
    handle: (ctx) => {
      const r = ctx.store.ehr(ctx.params.ehr_id ?? '');
      const ifMatch = requireIfMatch(ctx);
      const body = statusBody(ctx);
      if (!body) throw new HttpError(400, 'The request body must hold the new EHR_STATUS.');
      const v = ctx.store.updateEhrStatus(r.ehrId, ifMatch, body);
      const headers = statusHeaders(ctx, r, v);
      return prefersRepresentation(ctx.headers.prefer)
        ? represent(ctx, 200, v.data, 'ehr_status', headers)
        : emptyReply(204, headers);
    },
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/ehr_status/{version_uid}',
    statuses: [200, 404],
    handle: (ctx) => {
      const r = ctx.store.ehr(ctx.params.ehr_id ?? '');
      const v = statusByUid(ctx, r);
      return represent(ctx, 200, v.data, 'ehr_status', statusHeaders(ctx, r, v));
    },
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_ehr_status',
    statuses: [200, 404],
    handle: (ctx) =>
      represent(
        ctx,
        200,
        versionedObjectJson(ctx.store.ehr(ctx.params.ehr_id ?? '').status, 'VERSIONED_EHR_STATUS'),
        'versioned_ehr_status',
      ),
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_ehr_status/revision_history',
    statuses: [200, 404],
    handle: (ctx) =>
      jsonReply(
        200,
        revisionHistoryJson(ctx.store.ehr(ctx.params.ehr_id ?? '').status, ctx.store.systemId),
      ),
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_ehr_status/version',
    statuses: [200, 400, 404],
    handle: (ctx) => {
      const r = ctx.store.ehr(ctx.params.ehr_id ?? '');
      const v = statusVersion(ctx, r);
      return represent(
        ctx,
        200,
        originalVersionJson(r.status, v, ctx.store.systemId, v.data),
        'version',
        statusHeaders(ctx, r, v),
      );
    },
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_ehr_status/version/{version_uid}',
    statuses: [200, 404],
    handle: (ctx) => {
      const r = ctx.store.ehr(ctx.params.ehr_id ?? '');
      const v = statusByUid(ctx, r);
      return represent(
        ctx,
        200,
        originalVersionJson(r.status, v, ctx.store.systemId, v.data),
        'version',
        statusHeaders(ctx, r, v),
      );
    },
  },
];
