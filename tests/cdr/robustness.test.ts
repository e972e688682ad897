// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ROUTES } from './router.ts';
import { SEED_COMPOSITIONS, SEED_TEMPLATE_ID } from './seed.ts';
import { startCdrServer, type CdrServer } from './server.ts';
import { aql, call } from './test_client.ts';

let server: CdrServer;
beforeAll(async () => {
  server = await startCdrServer();
});
afterAll(() => server.stop());

const C = SEED_COMPOSITIONS.aliceBloodPressure;

// Bodies that have broken parsers before: deep nesting, odd types, stray markup, binary noise.
const BODIES = [
  '['.repeat(20000) + ']'.repeat(20000),
  '{"a":'.repeat(5000) + '1' + '}'.repeat(5000),
  '<a>'.repeat(20000) + '</a>'.repeat(20000),
  '<composition>' + '<content>'.repeat(20000) + '</content>'.repeat(20000) + '</composition>',
  '<!DOCTYPE x [<!ENTITY a "aaaa">]><x>&a;&a;</x>',
  '<template><template_id><value>&#xD800;</value></template_id></template>',
  'null',
  '"just a string"',
  '{"_type":"COMPOSITION","archetype_details":null,"name":7}',
  '{"q":{"toString":1},"fetch":"1e400","query_parameters":null}',
  '{"q":"SELECT e FROM EHR e WHERE e/x = $toString","query_parameters":{"__proto__":{"x":1}}}',
  '\u0000\uffff\ud800 \x1b[2J',
  `{"vintrel_vital_signs":[{"blood_pressure":"x"}]}`,
  `{"_type":"COMPOSITION","archetype_node_id":"openEHR-EHR-COMPOSITION.encounter.v1","name":{"value":"n"},"archetype_details":{"template_id":{"value":"${SEED_TEMPLATE_ID}"}},"x":${'{"x":'.repeat(3000)}1${'}'.repeat(3000)}}`,
];

// ("..", plain or encoded, is folded away by the client's URL parser before it is sent)
const SEGMENTS = [
  '%00',
  '%2F..%2F..',
  'a%20b',
  '%F0%9F%92%A9',
  encodeURIComponent(`${C.uid}::x::y::z`),
  'x'.repeat(3000),
];

describe('hostile input', () => {
  it('no body on any route makes the server fail or answer 5xx', async () => {
    let sent = 0;
    for (const route of ROUTES) {
      for (const [i, body] of BODIES.entries()) {
        for (const format of ['JSON', 'XML', 'FLAT', 'STRUCTURED']) {
          const type = format === 'XML' ? 'application/xml' : 'application/json';
          const path = route.path
            .replace('{ehr_id}', C.ehrId)
            .replace(/\{(uid|versioned_object_uid)\}/, C.uid)
            .replace('{template_id}', SEED_TEMPLATE_ID)
            .replace(/\{[a-z_]+\}/g, 'x');
          const r = await call(
            server,
            route.method,
            `${path}?format=${format}&templateId=${SEED_TEMPLATE_ID}`,
            {
              headers: {
                'Content-Type': type,
                'If-Match': `${C.uid}::cdr.vintrel.test::3`,
                Prefer: 'return=representation',
              },
              body: route.method === 'GET' || route.method === 'DELETE' ? undefined : body,
              admin: route.base === 'admin',
            },
          );
          sent++;
          expect(r.status, `${route.method} ${route.path} ${format} body #${i}`).toBeLessThan(500);
        }
      }
    }
    expect(sent).toBe(ROUTES.length * BODIES.length * 4);
    server.reset();
  }, 60_000);

  it.each(SEGMENTS.map((s) => [s.slice(0, 40), s]))(
    'a path segment %s gets a 4xx, not a failure',
    async (_label, seg) => {
      for (const path of [
        `/ehr/${seg}`,
        `/ehr/${C.ehrId}/composition/${seg}`,
        `/definition/query/${seg}/${seg}`,
        `/definition/template/adl1.4/${seg}/example`,
      ]) {
        const r = await call(server, 'GET', path);
        expect(r.status).toBeGreaterThanOrEqual(400);
        expect(r.status).toBeLessThan(500);
      }
    },
  );

  it('still answers afterwards', async () => {
    expect(
      (await aql(server, { q: 'SELECT COUNT(e/ehr_id/value) FROM EHR e' })).json().rows,
    ).toEqual([[3]]);
  });
});
