// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  SEED_COMPOSITIONS,
  SEED_EHRS,
  SEED_FLAT_ROOT,
  SEED_TEMPLATE_ID,
  seedVersionUid,
} from './seed.ts';
import { startCdrServer, type CdrServer } from './server.ts';
import { call } from './test_client.ts';

let server: CdrServer;
beforeAll(async () => {
  server = await startCdrServer();
});
afterAll(() => server.stop());
beforeEach(() => server.reset());

const alice = SEED_EHRS.alice;
const bp = SEED_COMPOSITIONS.aliceBloodPressure;
const enc = encodeURIComponent;
const systolicKey = `${SEED_FLAT_ROOT}/blood_pressure:0/any_event:0/systolic|magnitude`;

const statusBody = (id: string, ns: string) =>
  JSON.stringify({
    _type: 'EHR_STATUS',
    archetype_node_id: 'openEHR-EHR-EHR_STATUS.generic.v1',
    name: { value: 'EHR Status' },
    subject: {
      external_ref: {
        id: { _type: 'GENERIC_ID', value: id, scheme: 'id_scheme' },
        namespace: ns,
        type: 'PERSON',
      },
    },
    is_queryable: true,
    is_modifiable: true,
  });

describe('EHR creation', () => {
  it('POST without body creates a default EHR, minimal unless representation is asked for', async () => {
    const minimal = await call(server, 'POST', '/ehr');
    expect(minimal.status).toBe(201);
    expect(minimal.text).toBe('');
    const id = /\/ehr\/([^/]+)$/.exec(minimal.headers.get('location') ?? '')?.[1] ?? '';
    expect(server.store.ehrs.has(id)).toBe(true);
    const full = await call(server, 'POST', '/ehr', {
      headers: { Prefer: 'return=representation' },
    });
    expect(full.status).toBe(201);
    expect(Object.keys(full.json())).toEqual([
      'system_id',
      'ehr_id',
      'ehr_status',
      'ehr_access',
      'time_created',
    ]);
  });

  it('a subject given in the EHR_STATUS finds the EHR, and a second EHR for it conflicts', async () => {
    const headers = { 'Content-Type': 'application/json', Prefer: 'return=representation' };
    const made = await call(server, 'POST', '/ehr', { headers, body: statusBody('s-1', 'ns one') });
    expect(made.status).toBe(201);
    const found = await call(server, 'GET', '/ehr?subject_id=s-1&subject_namespace=ns+one');
    expect(found.json().ehr_id.value).toBe(made.json().ehr_id.value);
    expect(
      (await call(server, 'POST', '/ehr', { headers, body: statusBody('s-1', 'ns one') })).status,
    ).toBe(409);
  });

  it('accepts an XML EHR_STATUS', async () => {
    const xml = `<?xml version="1.0"?><ehr_status xmlns="http://schemas.openehr.org/v1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" archetype_node_id="openEHR-EHR-EHR_STATUS.generic.v1"><name><value>EHR Status</value></name><subject><external_ref><id xsi:type="GENERIC_ID"><value>x-9</value><scheme>s</scheme></id><namespace>xml_ns</namespace><type>PERSON</type></external_ref></subject><is_queryable>true</is_queryable><is_modifiable>false</is_modifiable></ehr_status>`;
    const r = await call(server, 'POST', '/ehr', {
      headers: {
        'Content-Type': 'application/xml',
        Accept: 'application/xml',
        Prefer: 'return=representation',
      },
      body: xml,
    });
    expect(r.status).toBe(201);
    expect(r.text).toMatch(/^<\?xml[\s\S]*<ehr_id>/);
    const found = await call(server, 'GET', '/ehr?subject_id=x-9&subject_namespace=xml_ns');
    const status = await call(server, 'GET', `/ehr/${found.json().ehr_id.value}/ehr_status`);
    expect(status.json().is_modifiable).toBe(false);
  });

  it.each([
    ['broken JSON', 'application/json', '{', 400],
    ['an object that is no EHR_STATUS', 'application/json', '{"_type":"COMPOSITION"}', 400],
    ['XML of another root', 'application/xml', '<composition/>', 400],
    ['broken XML', 'application/xml', '<ehr_status><name></ehr_status>', 400],
  ])('refuses %s with %i', async (_n, type, body, status) => {
    const r = await call(server, 'POST', '/ehr', { headers: { 'Content-Type': type }, body });
    expect(r.status).toBe(status);
    expect(r.json().message).toBeTruthy();
  });

  it('PUT with an id creates it once, then conflicts; an id that is no UUID is refused', async () => {
    const id = '11111111-2222-4333-8444-555555555555';
    expect((await call(server, 'PUT', `/ehr/${id}`)).status).toBe(201);
    expect((await call(server, 'PUT', `/ehr/${id}`)).status).toBe(409);
    expect((await call(server, 'PUT', `/ehr/${alice.ehrId}`)).status).toBe(409);
    expect((await call(server, 'PUT', '/ehr/not-a-uuid')).status).toBe(400);
  });
});

describe('EHR_STATUS versions', () => {
  it.each([
    ['no time gives the latest', '', 2],
    [
      'a time between the versions gives the first',
      '?version_at_time=2024-01-03T00%3A00%3A00.000Z',
      1,
    ],
    ['a time with an offset is read as such', '?version_at_time=2024-01-05T09:30:00%2B02:00', 1],
    ['a time after both gives the second', '?version_at_time=2025-01-01T00:00:00Z', 2],
  ])('%s', async (_n, query, n) => {
    const r = await call(server, 'GET', `/ehr/${alice.ehrId}/ehr_status${query}`);
    expect(r.json().uid.value).toBe(seedVersionUid(alice.statusUid, n));
    expect(r.headers.get('etag')).toBe(`"${seedVersionUid(alice.statusUid, n)}"`);
  });

  it('answers 404 before the EHR existed and 400 for a time that is none', async () => {
    expect(
      (
        await call(
          server,
          'GET',
          `/ehr/${alice.ehrId}/ehr_status?version_at_time=2020-01-01T00:00:00Z`,
        )
      ).status,
    ).toBe(404);
    expect(
      (await call(server, 'GET', `/ehr/${alice.ehrId}/ehr_status?version_at_time=yesterday`))
        .status,
    ).toBe(400);
  });

  it.each([
    ['missing', undefined, 400],
    ['empty', '', 400],
    ['blank', '  ', 400],
    ['an older version', seedVersionUid(alice.statusUid, 1), 412],
    ['another object', seedVersionUid(bp.uid, 3), 412],
  ])('an If-Match that is %s answers %i and commits nothing', async (_n, ifMatch, status) => {
    const headers: Record<string, string> = { 'Content-Type': 'application/json' };
    if (ifMatch !== undefined) headers['If-Match'] = ifMatch;
    const r = await call(server, 'PUT', `/ehr/${alice.ehrId}/ehr_status`, {
      headers,
      body: statusBody(alice.subjectId, alice.namespace),
    });
    expect(r.status).toBe(status);
    if (status === 412)
      expect(r.headers.get('etag')).toBe(`"${seedVersionUid(alice.statusUid, 2)}"`);
    expect(server.store.ehr(alice.ehrId).status.versions).toHaveLength(2);
  });

  it('the latest version, quoted or bare, commits the next one and the history shows it', async () => {
    const latest = seedVersionUid(alice.statusUid, 2);
    const a = await call(server, 'PUT', `/ehr/${alice.ehrId}/ehr_status`, {
      headers: {
        'Content-Type': 'application/json',
        'If-Match': `"${latest}"`,
        Prefer: 'return=representation',
      },
      body: statusBody(alice.subjectId, alice.namespace),
    });
    expect(a.status).toBe(200);
    expect(a.json().uid.value).toBe(seedVersionUid(alice.statusUid, 3));
    const b = await call(server, 'PUT', `/ehr/${alice.ehrId}/ehr_status`, {
      headers: {
        'Content-Type': 'application/json',
        'If-Match': seedVersionUid(alice.statusUid, 3),
      },
      body: statusBody(alice.subjectId, alice.namespace),
    });
    expect(b.status).toBe(204);
    const h = (
      await call(server, 'GET', `/ehr/${alice.ehrId}/versioned_ehr_status/revision_history`)
    ).json();
    expect(
      h.items.map(
        (i: { audits: { change_type: { value: string } }[] }) => i.audits[0]?.change_type.value,
      ),
    ).toEqual(['creation', 'modification', 'modification', 'modification']);
  });

  it('reads versions by uid and at a time through the versioned object', async () => {
    const v1 = seedVersionUid(alice.statusUid, 1);
    const byId = await call(
      server,
      'GET',
      `/ehr/${alice.ehrId}/versioned_ehr_status/version/${enc(v1)}`,
    );
    expect(byId.json()).toMatchObject({
      _type: 'ORIGINAL_VERSION',
      uid: { value: v1 },
      data: { uid: { value: v1 } },
    });
    const second = await call(
      server,
      'GET',
      `/ehr/${alice.ehrId}/versioned_ehr_status/version?version_at_time=2024-01-06T00:00:00.000Z`,
    );
    expect(second.json().preceding_version_uid.value).toBe(v1);
    const vo = await call(server, 'GET', `/ehr/${alice.ehrId}/versioned_ehr_status`);
    expect(vo.json()).toMatchObject({
      _type: 'VERSIONED_EHR_STATUS',
      uid: { value: alice.statusUid },
      owner_id: { id: { value: alice.ehrId } },
    });
    expect(
      (await call(server, 'GET', `/ehr/${alice.ehrId}/ehr_status/${enc(v1)}`)).json().subject,
    ).toEqual({ _type: 'PARTY_SELF' });
    expect(
      (await call(server, 'GET', `/ehr/${alice.ehrId}/ehr_status/${enc(v1 + 'x')}`)).status,
    ).toBe(404);
  });
});

describe('composition versions', () => {
  const path = `/ehr/${bp.ehrId}/composition`;
  const flat = (ctx: Record<string, unknown>) => JSON.stringify({ [systolicKey]: 99, ...ctx });

  it.each([
    ['the object uid gives the latest', bp.uid, '', 118],
    ['a version uid gives that version', seedVersionUid(bp.uid, 1), '', 120],
    ['a time gives the version of then', bp.uid, '&version_at_time=2024-02-02T12:00:00.000Z', 125],
  ])('%s', async (_n, uid, query, systolic) => {
    const r = await call(server, 'GET', `${path}/${enc(uid)}?format=FLAT${query}`);
    expect(r.status).toBe(200);
    expect(r.json()[systolicKey]).toBe(systolic);
  });

  it('answers 404 for an unknown composition, version or EHR', async () => {
    expect((await call(server, 'GET', `${path}/${enc(seedVersionUid(bp.uid, 9))}`)).status).toBe(
      404,
    );
    expect((await call(server, 'GET', `${path}/00000000-0000-4000-8000-000000000000`)).status).toBe(
      404,
    );
    expect(
      (await call(server, 'GET', `/ehr/${SEED_EHRS.carol.ehrId}/composition/${bp.uid}`)).status,
    ).toBe(404);
  });

  it('PUT demands the latest version in If-Match', async () => {
    const put = (ifMatch?: string) =>
      call(server, 'PUT', `${path}/${bp.uid}?templateId=${SEED_TEMPLATE_ID}&format=FLAT`, {
        headers: {
          'Content-Type': 'application/json',
          ...(ifMatch !== undefined ? { 'If-Match': ifMatch } : {}),
          Prefer: 'return=representation',
        },
        body: flat({}),
      });
    expect((await put()).status).toBe(400);
    expect((await put(seedVersionUid(bp.uid, 2))).status).toBe(412);
    const ok = await put(seedVersionUid(bp.uid, 3));
    expect(ok.status).toBe(200);
    expect(ok.headers.get('etag')).toBe(`"${seedVersionUid(bp.uid, 4)}"`);
    expect(ok.json()[systolicKey]).toBe(99);
    const history = (
      await call(server, 'GET', `/ehr/${bp.ehrId}/versioned_composition/${bp.uid}/revision_history`)
    ).json();
    expect(history.items).toHaveLength(4);
  });

  it.each([
    ['broken JSON', 'JSON', '{"_type":', 400],
    ['an EHR_STATUS', 'JSON', statusBody('a', 'b'), 422],
    [
      'a composition of an unknown template',
      'JSON',
      JSON.stringify({
        _type: 'COMPOSITION',
        archetype_node_id: 'x',
        name: { value: 'x' },
        archetype_details: { template_id: { value: 'nope' } },
      }),
      422,
    ],
    [
      'a flat path the template has not',
      'FLAT',
      JSON.stringify({ 'vintrel_vital_signs/pulse|magnitude': 1 }),
      422,
    ],
    ['a flat magnitude that is no number', 'FLAT', JSON.stringify({ [systolicKey]: 'high' }), 422],
    ['an empty body', 'JSON', '', 400],
  ])('POST refuses %s with %i', async (_n, format, body, status) => {
    const r = await call(
      server,
      'POST',
      `${path}?templateId=${SEED_TEMPLATE_ID}&format=${format}`,
      { headers: { 'Content-Type': 'application/json' }, body },
    );
    expect(r.status).toBe(status);
    expect(r.json().message).toBeTruthy();
    expect(server.store.ehr(bp.ehrId).compositions.size).toBe(2);
  });

  it.each(['JSON', 'XML', 'STRUCTURED', 'FLAT'])(
    'a composition read as %s posts back as the same content',
    async (format) => {
      const accept = format === 'XML' ? 'application/xml' : 'application/json';
      const got = await call(server, 'GET', `${path}/${bp.uid}?format=${format}`, {
        headers: { Accept: accept },
      });
      const posted = await call(
        server,
        'POST',
        `${path}?templateId=${SEED_TEMPLATE_ID}&format=${format}`,
        {
          headers: { 'Content-Type': accept, Accept: accept },
          body: got.text,
        },
      );
      expect(posted.status).toBe(201);
      const uid = /composition\/([^/]+)$/.exec(posted.headers.get('location') ?? '')?.[1] ?? '';
      const back = await call(server, 'GET', `${path}/${uid}?format=FLAT`);
      const { [`${SEED_FLAT_ROOT}/_uid`]: _drop, ...rest } = back.json();
      const { [`${SEED_FLAT_ROOT}/_uid`]: _drop2, ...orig } = (
        await call(server, 'GET', `${path}/${bp.uid}?format=FLAT`)
      ).json();
      expect(rest).toEqual(orig);
    },
  );

  it('DELETE of the latest version leaves a deleted version that reads as 204 and leaves AQL', async () => {
    const del = (uid: string) => call(server, 'DELETE', `${path}/${enc(uid)}`);
    expect((await del(bp.uid)).status).toBe(400);
    expect((await del(seedVersionUid(bp.uid, 2))).status).toBe(409);
    expect((await del(seedVersionUid(bp.uid, 3))).status).toBe(204);
    expect((await del(seedVersionUid(bp.uid, 4))).status).toBe(404);
    expect((await call(server, 'GET', `${path}/${bp.uid}`)).status).toBe(204);
    expect((await call(server, 'GET', `${path}/${enc(seedVersionUid(bp.uid, 3))}`)).status).toBe(
      200,
    );
    const h = (
      await call(server, 'GET', `/ehr/${bp.ehrId}/versioned_composition/${bp.uid}/revision_history`)
    ).json();
    expect(h.items.at(-1).audits[0].change_type).toEqual({
      value: 'deleted',
      defining_code: { terminology_id: { value: 'openehr' }, code_string: '523' },
    });
    const count = await call(server, 'POST', '/query/aql', {
      headers: { 'Content-Type': 'application/json' },
      body: '{"q":"SELECT COUNT(c/uid/value) FROM EHR e CONTAINS COMPOSITION c"}',
    });
    expect(count.json().rows).toEqual([[2]]);
  });

  it('the versioned composition gives versions by uid and at a time', async () => {
    const base = `/ehr/${bp.ehrId}/versioned_composition/${bp.uid}`;
    expect((await call(server, 'GET', base)).json()).toMatchObject({
      _type: 'VERSIONED_COMPOSITION',
      uid: { value: bp.uid },
    });
    const v2 = seedVersionUid(bp.uid, 2);
    expect((await call(server, 'GET', `${base}/version/${enc(v2)}`)).json().data.uid.value).toBe(
      v2,
    );
    const at = await call(
      server,
      'GET',
      `${base}/version?version_at_time=2024-02-01T10:00:00.000Z`,
    );
    expect(at.json().uid.value).toBe(seedVersionUid(bp.uid, 1));
    expect(at.json().commit_audit.change_type.value).toBe('creation');
    expect(
      (
        await call(
          server,
          'GET',
          `${base}/version/${enc(seedVersionUid(SEED_COMPOSITIONS.aliceFollowUp.uid, 1))}`,
        )
      ).status,
    ).toBe(404);
  });
});
