// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { connect } from 'node:net';
import { SEED_EHRS } from './seed.ts';
import { startCdrServer, type CdrServer } from './server.ts';
import { aql, basic, call } from './test_client.ts';

let server: CdrServer;
beforeAll(async () => {
  server = await startCdrServer();
});
afterAll(() => server.stop());
beforeEach(() => server.reset());

/** A raw request over a socket, so that the test decides every header byte. */
function raw(
  method: string,
  path: string,
  headers: [string, string][],
  body = '',
): Promise<number> {
  return new Promise((resolve, reject) => {
    const lines = [
      `${method} ${path} HTTP/1.1`,
      `Host: 127.0.0.1:${server.port}`,
      ...headers.map(([k, v]) => `${k}: ${v}`),
    ];
    if (body !== '') lines.push(`Content-Length: ${Buffer.byteLength(body)}`);
    const s = connect(server.port, '127.0.0.1', () =>
      s.write(lines.join('\r\n') + '\r\nConnection: close\r\n\r\n' + body),
    );
    let got = '';
    s.on('data', (d) => (got += d.toString('latin1')));
    s.on('end', () => resolve(Number(/^HTTP\/1\.1 (\d+)/.exec(got)?.[1] ?? 0)));
    s.on('error', reject);
  });
}

describe('authorisation', () => {
  it.each([
    ['no credentials', null, 401],
    ['a wrong password', basic('vintrel', 'nope'), 401],
    ['not Basic', 'Bearer abc', 401],
    ['the right credentials', undefined, 200],
  ])('%s answers %i', async (_name, auth, status) => {
    const r = await call(server, 'GET', `/ehr/${SEED_EHRS.alice.ehrId}`, { auth });
    expect(r.status).toBe(status);
    if (status === 401) {
      expect(r.json().message).toMatch(/authentication/i);
      expect(r.headers.get('www-authenticate')).toMatch(/^Basic/);
    }
  });

  it('compares the credentials one byte per character', async () => {
    const s = await startCdrServer({ username: 'jörg', password: 'pässwörd', seed: false });
    try {
      expect(
        (await call(s, 'GET', '/definition/query', { auth: basic('jörg', 'pässwörd') })).status,
      ).toBe(200);
      const utf8 = 'Basic ' + Buffer.from('jörg:pässwörd', 'utf8').toString('base64');
      expect((await call(s, 'GET', '/definition/query', { auth: utf8 })).status).toBe(401);
    } finally {
      await s.stop();
    }
  });

  it('lets everything through when no credentials are required', async () => {
    const s = await startCdrServer({ requireAuth: false });
    try {
      expect((await call(s, 'GET', `/ehr/${SEED_EHRS.bob.ehrId}`, { auth: null })).status).toBe(
        200,
      );
    } finally {
      await s.stop();
    }
  });
});

describe('request log', () => {
  it('keeps raw path, raw query, headers in order and body', async () => {
    const path = '/mostrand/rest/openehr/v1/ehr?subject_id=9-999000-4&subject_namespace=uk+nhs%20x';
    await raw('GET', path, [
      ['Accept', 'application/xml'],
      ['X-Second', 'b'],
      ['Authorization', basic(server.username, server.password)],
    ]);
    const r = server.requests.at(-1);
    expect(r?.path).toBe('/mostrand/rest/openehr/v1/ehr');
    expect(r?.query).toBe('subject_id=9-999000-4&subject_namespace=uk+nhs%20x');
    expect(r?.headers.slice(1, 4).map(([k]) => k)).toEqual(['Accept', 'X-Second', 'Authorization']);
    expect(r?.body).toBe('');
  });

  it('records a body-less POST without Content-Type, and a URL without "?" as query null', async () => {
    await raw('POST', '/mostrand/rest/openehr/v1/ehr', [
      ['Authorization', basic(server.username, server.password)],
    ]);
    const r = server.requests.at(-1);
    expect(r && server.header(r, 'content-type')).toBeUndefined();
    expect(r?.query).toBeNull();
    expect(r?.body).toBe('');
  });

  it('records rejected requests too, and clearRequests empties the log', async () => {
    await call(server, 'GET', '/nowhere', { auth: null });
    expect(server.requests).toHaveLength(1);
    server.clearRequests();
    expect(server.requests).toHaveLength(0);
  });
});

describe('bad requests', () => {
  it.each([
    ['an unknown path', 'GET', '/no/such/thing', undefined, 404],
    ['a wrong method', 'DELETE', '/query/aql', undefined, 405],
    ['broken JSON', 'POST', '/query/aql', '{"q": ', 400],
    ['a malformed percent-encoding', 'GET', '/ehr/%E0%A4%A', undefined, 400],
    ['AQL outside the subset', 'POST', '/query/aql', '{"q":"SELECT x FROM PERSON p"}', 400],
    ['an unknown EHR', 'GET', '/ehr/00000000-0000-4000-8000-000000000000', undefined, 404],
  ])('%s answers a JSON error', async (_n, method, path, body, status) => {
    const r = await call(server, method, path, {
      body,
      headers: body ? { 'Content-Type': 'application/json' } : {},
    });
    expect(r.status).toBe(status);
    expect(r.headers.get('content-type')).toBe('application/json');
    expect(typeof r.json().message).toBe('string');
  });

  it('names the allowed methods on 405', async () => {
    const r = await call(server, 'PATCH', '/definition/template/adl1.4');
    expect(r.headers.get('allow')).toBe('GET, POST');
  });

  it('answers 406 to an Accept it cannot serve', async () => {
    expect(
      (
        await call(server, 'GET', `/ehr/${SEED_EHRS.bob.ehrId}`, {
          headers: { Accept: 'text/csv' },
        })
      ).status,
    ).toBe(406);
  });

  it('survives garbage on the wire', async () => {
    await new Promise<void>((resolve) => {
      const s = connect(server.port, '127.0.0.1', () => s.end('\u0000\u0001NOT HTTP\r\n\r\n'));
      s.on('close', () => resolve());
      s.on('error', () => resolve());
      s.resume();
    });
    expect((await aql(server, { q: 'SELECT COUNT(e/ehr_id/value) FROM EHR e' })).status).toBe(200);
  });
});
