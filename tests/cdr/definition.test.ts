// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { SEED_QUERIES, SEED_TEMPLATE_ID, templateXml } from './seed.ts';
import { startCdrServer, type CdrServer } from './server.ts';
import { call } from './test_client.ts';
import { parseXml } from './xml.ts';

let server: CdrServer;
beforeAll(async () => {
  server = await startCdrServer();
});
afterAll(() => server.stop());
beforeEach(() => server.reset());

const T = '/definition/template/adl1.4';
const upload = (body: string, prefer = true) =>
  call(server, 'POST', T, {
    headers: {
      Accept: 'application/xml',
      'Content-Type': 'application/xml',
      ...(prefer ? { Prefer: 'return=representation' } : {}),
    },
    body,
  });

describe('templates', () => {
  it('lists the seeded template', async () => {
    const r = await call(server, 'GET', T);
    expect(r.json()).toEqual([
      {
        template_id: SEED_TEMPLATE_ID,
        concept: 'Vintrel Vital Signs',
        archetype_id: 'openEHR-EHR-COMPOSITION.encounter.v1',
        created_timestamp: '2024-01-01T07:00:00.000Z',
      },
    ]);
  });

  it('uploads a template once, answering the stored XML, then conflicts', async () => {
    const xml = templateXml('Blood Pressure & More', 'Blood <Pressure>');
    const r = await upload(xml);
    expect(r.status).toBe(201);
    expect(r.headers.get('content-type')).toBe('application/xml');
    expect(r.text).toBe(xml);
    expect(r.headers.get('location')).toMatch(
      /\/definition\/template\/adl1\.4\/Blood%20Pressure%20%26%20More$/,
    );
    const list = (await call(server, 'GET', T)).json();
    expect(list.map((t: { template_id: string }) => t.template_id)).toEqual([
      SEED_TEMPLATE_ID,
      'Blood Pressure & More',
    ]);
    expect(list[1].concept).toBe('Blood <Pressure>');
    const byId = await call(server, 'GET', `${T}/${encodeURIComponent('Blood Pressure & More')}`, {
      headers: { Accept: 'application/xml' },
    });
    expect(byId.text).toBe(xml);
    expect((await upload(xml)).status).toBe(409);
    const minimal = await upload(templateXml('other'), false);
    expect(minimal.status).toBe(201);
    expect(minimal.text).toBe('');
  });

  it.each([
    ['JSON', '{"template_id":"x"}'],
    ['XML that is no template', '<composition xmlns="http://schemas.openehr.org/v1"/>'],
    [
      'a template without id',
      templateXml('x').replace(/<template_id><value>x<\/value><\/template_id>/g, ''),
    ],
    ['broken XML', templateXml('x').slice(0, 300)],
    ['an empty body', ''],
  ])('refuses %s with 400', async (_n, body) => {
    const r = await upload(body);
    expect(r.status).toBe(400);
    expect(r.json().message).toBeTruthy();
    expect(server.store.templates.size).toBe(1);
  });

  it('gives the template as OPT XML or as JSON by Accept, and 404 for an unknown id', async () => {
    const xml = await call(server, 'GET', `${T}/${SEED_TEMPLATE_ID}`, {
      headers: { Accept: 'application/xml' },
    });
    expect(parseXml(xml.text).name).toBe('template');
    const json = await call(server, 'GET', `${T}/${SEED_TEMPLATE_ID}`);
    expect(json.json()).toMatchObject({
      templateId: SEED_TEMPLATE_ID,
      tree: { rmType: 'COMPOSITION', id: 'vintrel_vital_signs' },
    });
    expect((await call(server, 'GET', `${T}/${encodeURIComponent('no such')}`)).status).toBe(404);
    expect(
      (await call(server, 'GET', `${T}/${encodeURIComponent('no such')}/example?format=JSON`))
        .status,
    ).toBe(404);
  });

  it.each([
    [
      'JSON',
      'application/json',
      (t: string) =>
        expect(JSON.parse(t)).toMatchObject({
          _type: 'COMPOSITION',
          archetype_details: { template_id: { value: SEED_TEMPLATE_ID } },
        }),
    ],
    ['XML', 'application/xml', (t: string) => expect(parseXml(t).name).toBe('composition')],
    [
      'FLAT',
      'application/json',
      (t: string) => expect(JSON.parse(t)['vintrel_vital_signs/composer|name']).toBeTruthy(),
    ],
    [
      'STRUCTURED',
      'application/json',
      (t: string) => expect(JSON.parse(t).vintrel_vital_signs.blood_pressure).toHaveLength(1),
    ],
  ])('gives an example composition as %s', async (format, type, check) => {
    const r = await call(server, 'GET', `${T}/${SEED_TEMPLATE_ID}/example?format=${format}`, {
      headers: { Accept: type },
    });
    expect(r.status).toBe(200);
    expect(r.headers.get('content-type')).toBe(type);
    check(r.text);
  });

  it('refuses an unknown example format', async () => {
    expect((await call(server, 'GET', `${T}/${SEED_TEMPLATE_ID}/example?format=CSV`)).status).toBe(
      400,
    );
  });
});

describe('stored queries', () => {
  const Q = '/definition/query';
  const put = (path: string, body: string) =>
    call(server, 'PUT', `${Q}/${path}`, { headers: { 'Content-Type': 'text/plain' }, body });

  it('lists every version with name, type, version, saved and q', async () => {
    const r = (await call(server, 'GET', Q)).json();
    expect(r).toHaveLength(SEED_QUERIES.length);
    expect(Object.keys(r[0])).toEqual(['name', 'type', 'version', 'saved', 'q']);
    expect(r[0]).toEqual({ ...SEED_QUERIES[0], type: 'AQL' });
  });

  it('stores under a version, or the next patch version when none is given', async () => {
    const name = encodeURIComponent('org.vintrel::ehr_ids');
    const a = await put(name, 'SELECT e FROM EHR e');
    expect(a.status).toBe(200);
    expect(a.headers.get('location')).toMatch(
      /\/definition\/query\/org\.vintrel%3A%3Aehr_ids\/2\.0\.1$/,
    );
    expect((await put(`${name}/3.1.0`, 'SELECT e FROM EHR e')).status).toBe(200);
    expect((await put(`${name}/3.1.0`, 'SELECT e FROM EHR e')).status).toBe(409);
    expect((await put('brand.new', 'SELECT e FROM EHR e')).headers.get('location')).toMatch(
      /brand\.new\/1\.0\.0$/,
    );
    expect((await call(server, 'GET', `${Q}/${name}/3`)).json().version).toBe('3.1.0');
    // a "+" in a path is a plus, not a blank
    await put('a+b/1.0.0', 'SELECT e FROM EHR e');
    expect(server.store.findQuery('a+b', '1.0.0')).toBeDefined();
  });

  it.each([
    ['a version not like 1.0.0', 'x/1.0', 'SELECT e FROM EHR e'],
    ['an empty body', 'x/1.0.0', ''],
    ['a body that is no AQL', 'x/1.0.0', 'hello'],
  ])('refuses %s with 400', async (_n, path, body) => {
    expect((await put(path, body)).status).toBe(400);
  });

  it('reads a version, partial versions giving the latest match, and 404 for none', async () => {
    const name = encodeURIComponent('org.vintrel::ehr_ids');
    expect((await call(server, 'GET', `${Q}/${name}/1.0.0`)).json().q).toBe(SEED_QUERIES[0].q);
    expect((await call(server, 'GET', `${Q}/${name}/1`)).json().version).toBe('1.0.1');
    expect((await call(server, 'GET', `${Q}/${name}/4.0.0`)).status).toBe(404);
  });

  it('deletes a version below the admin path only', async () => {
    const name = encodeURIComponent('org.vintrel::ehr_ids');
    expect((await call(server, 'DELETE', `${Q}/${name}/1.0.0`)).status).toBe(405);
    expect((await call(server, 'DELETE', `/query/${name}/1.0.0`, { admin: true })).status).toBe(
      204,
    );
    expect((await call(server, 'DELETE', `/query/${name}/1.0.0`, { admin: true })).status).toBe(
      404,
    );
    expect((await call(server, 'GET', `${Q}/${name}/1.0.0`)).status).toBe(404);
  });
});
