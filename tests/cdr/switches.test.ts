// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { HOSTILE_TEXT } from './behaviour.ts';
import { OPENEHR_BASE } from './context.ts';
import { SEED_EHRS, SEED_TEMPLATE_ID } from './seed.ts';
import { startCdrServer, type CdrServer } from './server.ts';
import { aql, basic, call } from './test_client.ts';
import { parseXml } from './xml.ts';

let server: CdrServer;
beforeAll(async () => {
  server = await startCdrServer();
});
afterAll(() => server.stop());
beforeEach(() => server.reset());

const COUNT = { q: 'SELECT COUNT(e/ehr_id/value) FROM EHR e' };

describe('switches', () => {
  it('respond answers the chosen status and body, only where match says', async () => {
    server.setBehaviour({
      respond: { status: 503, body: 'down for tea', headers: { 'Content-Type': 'text/plain' } },
      match: { method: 'POST', path: '/query/aql' },
    });
    const r = await aql(server, COUNT);
    expect([r.status, r.text, r.headers.get('content-type')]).toEqual([
      503,
      'down for tea',
      'text/plain',
    ]);
    expect((await call(server, 'GET', `/ehr/${SEED_EHRS.bob.ehrId}`)).status).toBe(200);
  });

  it('still demands credentials while switched', async () => {
    server.setBehaviour({ respond: { status: 200, body: '{}' } });
    expect((await aql(server, COUNT)).status).toBe(200);
    const r = await call(server, 'GET', '/definition/query', { auth: basic('vintrel', 'wrong') });
    expect(r.status).toBe(401);
  });

  it('delayMs holds the answer back', async () => {
    server.setBehaviour({ delayMs: 10_000, match: { path: '/definition/query' } });
    const abort = new AbortController();
    const slow = fetch(`${server.url}${OPENEHR_BASE}/definition/query`, {
      headers: { Authorization: basic(server.username, server.password) },
      signal: abort.signal,
    }).then(
      () => 'answered',
      (e: Error) => e.name,
    );
    for (let i = 0; i < 200 && server.requests.length < 1; i++)
      await new Promise((r) => setTimeout(r, 10));
    expect(server.requests).toHaveLength(1);
    expect((await aql(server, COUNT)).status).toBe(200);
    abort.abort();
    expect(await slow).toBe('AbortError');
  });

  it('ignoreFetch answers every row of a query that asks for fewer', async () => {
    const q = 'SELECT e/ehr_id/value AS id FROM EHR e';
    expect((await aql(server, { q, fetch: 1 })).json().rows).toHaveLength(1);
    server.setBehaviour({ ignoreFetch: true });
    const all = (await aql(server, { q, fetch: 1 })).json();
    expect(all.rows).toHaveLength(Object.keys(SEED_EHRS).length);
    expect(all.meta.fetch).toBeUndefined();
  });

  it('largeBodyBytes answers a valid result set of that size', async () => {
    server.setBehaviour({ largeBodyBytes: 12 * 1024 * 1024 });
    const r = await aql(server, COUNT);
    expect(Number(r.headers.get('content-length'))).toBeGreaterThanOrEqual(12 * 1024 * 1024);
    expect(Buffer.byteLength(r.text)).toBe(Number(r.headers.get('content-length')));
    const rs = r.json();
    expect(rs.columns).toHaveLength(2);
    expect(rs.rows.length).toBeGreaterThan(50_000);
  }, 30_000);

  it('hostile puts the hostile text into JSON values and keeps XML well-formed', async () => {
    server.setBehaviour({ hostile: true });
    const json = (await call(server, 'GET', '/definition/template/adl1.4')).json();
    expect(json[0].concept).toBe('Vintrel Vital Signs' + HOSTILE_TEXT);
    const xml = await call(server, 'GET', `/ehr/${SEED_EHRS.alice.ehrId}`, {
      headers: { Accept: 'application/xml' },
    });
    expect(xml.text).not.toContain('<script>');
    expect(xml.text).toContain('&lt;script&gt;');
    expect(() => parseXml(xml.text)).not.toThrow();
  });

  it('redirect answers the location, and leaves the location itself alone', async () => {
    const location = `${OPENEHR_BASE}/definition/query`;
    server.setBehaviour({ redirect: { status: 307, location } });
    const r = await call(server, 'GET', '/definition/template/adl1.4');
    expect([r.status, r.headers.get('location')]).toEqual([307, location]);
    expect((await call(server, 'GET', '/definition/query')).status).toBe(200);
  });

  it('emptyTemplateList answers 204 without a body', async () => {
    server.setBehaviour({ emptyTemplateList: true });
    const r = await call(server, 'GET', '/definition/template/adl1.4');
    expect([r.status, r.text, r.headers.get('content-type')]).toEqual([204, '', null]);
    expect(
      (await call(server, 'GET', `/definition/template/adl1.4/${SEED_TEMPLATE_ID}`)).status,
    ).toBe(200);
  });

  it.each([
    ['a normal answer', {}],
    ['a large answer', { largeBodyBytes: 2 * 1024 * 1024 }],
  ])('cutBody closes the connection in the middle of %s', async (_n, extra) => {
    server.setBehaviour({ cutBody: true, ...extra });
    await expect(aql(server, { q: 'SELECT e/ehr_id/value FROM EHR e' })).rejects.toThrow();
    server.setBehaviour({});
    expect((await aql(server, COUNT)).status).toBe(200);
  });

  it('reset clears the switches, the log and the store', async () => {
    await call(server, 'POST', '/ehr');
    server.setBehaviour({ respond: { status: 500 } });
    server.reset();
    expect(server.requests).toHaveLength(0);
    expect((await aql(server, COUNT)).json().rows).toEqual([[3]]);
  });
});
