// @vitest-environment node
// Every operation the server offers, checked against the openEHR REST API's paths, methods and statuses.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { ROUTES } from './router.ts';
import {
  NEW_EHR_STATUS,
  SEED_COMPOSITIONS,
  SEED_EHRS,
  SEED_TEMPLATE_ID,
  seedVersionUid,
  templateXml,
} from './seed.ts';
import { startCdrServer, type CdrServer } from './server.ts';
import { call } from './test_client.ts';

let server: CdrServer;
beforeAll(async () => {
  server = await startCdrServer();
});
afterAll(() => server.stop());
beforeEach(() => server.reset());

const e = encodeURIComponent;
const EHR = SEED_EHRS.alice.ehrId;
const STATUS_V1 = e(seedVersionUid(SEED_EHRS.alice.statusUid, 1));
const STATUS_V2 = seedVersionUid(SEED_EHRS.alice.statusUid, 2);
const C = SEED_COMPOSITIONS.aliceBloodPressure.uid;
const C_V3 = seedVersionUid(C, 3);
const Q = e('org.vintrel::ehr_ids');
const FLAT = JSON.stringify({
  'vintrel_vital_signs/blood_pressure:0/any_event:0/systolic|magnitude': 101,
});
const json = { 'Content-Type': 'application/json' };

interface Case {
  method: string;
  base: 'openehr' | 'admin';
  path: string;
  statuses: number[];
  example: string;
  headers?: Record<string, string>;
  body?: string;
  ok: number;
}

const API: Case[] = [
  {
    method: 'POST',
    base: 'openehr',
    path: '/ehr',
    statuses: [201, 400, 409],
    example: '/ehr',
    ok: 201,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr',
    statuses: [200, 400, 404],
    example: '/ehr?subject_id=9999-1111&subject_namespace=patients',
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}',
    statuses: [200, 404],
    example: `/ehr/${EHR}`,
    ok: 200,
  },
  {
    method: 'PUT',
    base: 'openehr',
    path: '/ehr/{ehr_id}',
    statuses: [201, 400, 409],
    example: '/ehr/6f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9',
    ok: 201,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/ehr_status',
    statuses: [200, 400, 404],
    example: `/ehr/${EHR}/ehr_status`,
    ok: 200,
  },
  {
    method: 'PUT',
    base: 'openehr',
    path: '/ehr/{ehr_id}/ehr_status',
    statuses: [200, 204, 400, 404, 412],
    example: `/ehr/${EHR}/ehr_status`,
    headers: { ...json, 'If-Match': `"${STATUS_V2}"` },
    body: NEW_EHR_STATUS,
    ok: 204,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/ehr_status/{version_uid}',
    statuses: [200, 404],
    example: `/ehr/${EHR}/ehr_status/${STATUS_V1}`,
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_ehr_status',
    statuses: [200, 404],
    example: `/ehr/${EHR}/versioned_ehr_status`,
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_ehr_status/revision_history',
    statuses: [200, 404],
    example: `/ehr/${EHR}/versioned_ehr_status/revision_history`,
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_ehr_status/version',
    statuses: [200, 400, 404],
    example: `/ehr/${EHR}/versioned_ehr_status/version?version_at_time=2024-01-02T00%3A00%3A00.000Z`,
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_ehr_status/version/{version_uid}',
    statuses: [200, 404],
    example: `/ehr/${EHR}/versioned_ehr_status/version/${STATUS_V1}`,
    ok: 200,
  },
  {
    method: 'POST',
    base: 'openehr',
    path: '/ehr/{ehr_id}/composition',
    statuses: [201, 400, 404, 422],
    example: `/ehr/${EHR}/composition?templateId=${SEED_TEMPLATE_ID}&format=FLAT`,
    headers: json,
    body: FLAT,
    ok: 201,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/composition/{uid}',
    statuses: [200, 204, 400, 404],
    example: `/ehr/${EHR}/composition/${C}?format=FLAT`,
    ok: 200,
  },
  {
    method: 'PUT',
    base: 'openehr',
    path: '/ehr/{ehr_id}/composition/{uid}',
    statuses: [200, 204, 400, 404, 412, 422],
    example: `/ehr/${EHR}/composition/${C}?templateId=${SEED_TEMPLATE_ID}&format=FLAT`,
    headers: { ...json, 'If-Match': C_V3 },
    body: FLAT,
    ok: 204,
  },
  {
    method: 'DELETE',
    base: 'openehr',
    path: '/ehr/{ehr_id}/composition/{preceding_version_uid}',
    statuses: [204, 400, 404, 409],
    example: `/ehr/${EHR}/composition/${e(C_V3)}`,
    ok: 204,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_composition/{versioned_object_uid}',
    statuses: [200, 404],
    example: `/ehr/${EHR}/versioned_composition/${C}`,
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_composition/{versioned_object_uid}/revision_history',
    statuses: [200, 404],
    example: `/ehr/${EHR}/versioned_composition/${C}/revision_history`,
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_composition/{versioned_object_uid}/version',
    statuses: [200, 400, 404],
    example: `/ehr/${EHR}/versioned_composition/${C}/version`,
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/ehr/{ehr_id}/versioned_composition/{versioned_object_uid}/version/{version_uid}',
    statuses: [200, 404],
    example: `/ehr/${EHR}/versioned_composition/${C}/version/${e(C_V3)}`,
    ok: 200,
  },
  {
    method: 'POST',
    base: 'openehr',
    path: '/query/aql',
    statuses: [200, 400],
    example: '/query/aql',
    headers: json,
    body: '{"q":"SELECT COUNT(e/ehr_id/value) FROM EHR e"}',
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/query/aql',
    statuses: [200, 400],
    example: '/query/aql?q=SELECT+e%2Fehr_id%2Fvalue+FROM+EHR+e&fetch=1',
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/definition/template/adl1.4',
    statuses: [200, 204],
    example: '/definition/template/adl1.4',
    ok: 200,
  },
  {
    method: 'POST',
    base: 'openehr',
    path: '/definition/template/adl1.4',
    statuses: [201, 400, 409],
    example: '/definition/template/adl1.4',
    headers: { 'Content-Type': 'application/xml' },
    body: templateXml('route.check.v1'),
    ok: 201,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/definition/template/adl1.4/{template_id}',
    statuses: [200, 404],
    example: `/definition/template/adl1.4/${SEED_TEMPLATE_ID}`,
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/definition/template/adl1.4/{template_id}/example',
    statuses: [200, 400, 404],
    example: `/definition/template/adl1.4/${SEED_TEMPLATE_ID}/example?format=STRUCTURED`,
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/definition/query',
    statuses: [200],
    example: '/definition/query',
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/definition/query/{name}',
    statuses: [200],
    example: `/definition/query/${Q}`,
    ok: 200,
  },
  {
    method: 'PUT',
    base: 'openehr',
    path: '/definition/query/{name}',
    statuses: [200, 400, 409],
    example: `/definition/query/${Q}`,
    headers: { 'Content-Type': 'text/plain' },
    body: 'SELECT e FROM EHR e',
    ok: 200,
  },
  {
    method: 'PUT',
    base: 'openehr',
    path: '/definition/query/{name}/{version}',
    statuses: [200, 400, 409],
    example: `/definition/query/${Q}/9.9.9`,
    headers: { 'Content-Type': 'text/plain' },
    body: 'SELECT e FROM EHR e',
    ok: 200,
  },
  {
    method: 'GET',
    base: 'openehr',
    path: '/definition/query/{name}/{version}',
    statuses: [200, 404],
    example: `/definition/query/${Q}/2.0.0`,
    ok: 200,
  },
  {
    method: 'DELETE',
    base: 'admin',
    path: '/query/{name}/{version}',
    statuses: [204, 404],
    example: `/query/${Q}/2.0.0`,
    ok: 204,
  },
];

const key = (r: { method: string; base: string; path: string }) =>
  `${r.method} ${r.base} ${r.path}`;

describe('operations of the openEHR REST API', () => {
  it('the server offers exactly these operations, with these statuses', () => {
    expect(ROUTES.map((r) => `${key(r)} ${r.statuses.join(',')}`).sort()).toEqual(
      API.map((c) => `${key(c)} ${c.statuses.join(',')}`).sort(),
    );
  });

  it.each(API.map((c) => [key(c), c] as const))('%s answers its success status', async (_k, c) => {
    const r = await call(server, c.method, c.example, {
      headers: c.headers,
      body: c.body,
      admin: c.base === 'admin',
    });
    expect(r.status).toBe(c.ok);
    expect(c.statuses).toContain(r.status);
  });

  const withEhr = API.filter((c) => c.path.startsWith('/ehr/{ehr_id}') && c.method !== 'PUT');
  it.each(withEhr.map((c) => [key(c), c] as const))(
    '%s answers 404 for an unknown EHR',
    async (_k, c) => {
      const r = await call(
        server,
        c.method,
        c.example.replace(EHR, '00000000-0000-4000-8000-00000000dead'),
        { headers: c.headers, body: c.body },
      );
      expect(r.status).toBe(404);
      expect(r.json().message).toContain('00000000-0000-4000-8000-00000000dead');
    },
  );
});
