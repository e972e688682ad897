// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { SEED_COMPOSITIONS, SEED_EHRS, SEED_TEMPLATE_ID, seedVersionUid } from './seed.ts';
import { startCdrServer, type CdrServer } from './server.ts';
import { aql } from './test_client.ts';

let server: CdrServer;
beforeAll(async () => {
  server = await startCdrServer();
});
afterAll(() => server.stop());

const { alice, bob, carol } = SEED_EHRS;
const c = SEED_COMPOSITIONS;

const EHR_AQL = [
  'SELECT',
  'e/ehr_id/value AS ehr_id,',
  'e/ehr_status/subject/external_ref/id/value AS external_ref_id,',
  'e/ehr_status/subject/external_ref/id/scheme AS external_ref_scheme,',
  'e/ehr_status/subject/external_ref/namespace AS namespace,',
  'e/time_created/value AS time_created',
  'FROM EHR e',
].join('\n');

const COMPOSITION_AQL = [
  'SELECT',
  'c/uid/value AS composition_uid,',
  'c/archetype_details/template_id/value AS template_id,',
  'c/name/value AS name,',
  'c/context/start_time/value AS start_time,',
  'c/composer/name AS composer,',
  'e/ehr_id/value AS ehr_id',
  'FROM EHR e CONTAINS COMPOSITION c',
].join('\n');

describe('AQL subset', () => {
  it.each([
    ['EHR count', { q: 'SELECT COUNT(e/ehr_id/value) FROM EHR e' }, [[3]]],
    [
      'composition count',
      { q: 'SELECT COUNT(c/uid/value) FROM EHR e CONTAINS COMPOSITION c' },
      [[3]],
    ],
    [
      'count with a condition',
      {
        q: `select count(c/uid/value) from EHR e contains COMPOSITION c where e/ehr_id/value = '${bob.ehrId}'`,
      },
      [[1]],
    ],
    [
      'EHR list filtered by subject',
      {
        q: `${EHR_AQL}\nWHERE e/ehr_status/subject/external_ref/id/value = '${alice.subjectId}'\nAND e/ehr_status/subject/external_ref/namespace = 'patients'`,
        fetch: 500,
      },
      [[alice.ehrId, alice.subjectId, alice.subjectScheme, alice.namespace, alice.statusTimes[0]]],
    ],
    [
      'an EHR without subject gives nulls',
      { q: `${EHR_AQL}\nWHERE e/ehr_id/value = $id`, query_parameters: { id: carol.ehrId } },
      [[carol.ehrId, null, null, null, carol.statusTimes[0]]],
    ],
    [
      'compositions by template and EHR',
      {
        q: `${COMPOSITION_AQL}\nWHERE e/ehr_id/value = '${bob.ehrId}'\nAND c/archetype_details/template_id/value = '${SEED_TEMPLATE_ID}'`,
        fetch: 200,
      },
      [
        [
          seedVersionUid(c.bobBloodPressure.uid, 2),
          SEED_TEMPLATE_ID,
          'Vintrel Vital Signs',
          c.bobBloodPressure.times[1],
          'Dr Seed',
          bob.ehrId,
        ],
      ],
    ],
    [
      'a value with a doubled quote matches nothing',
      { q: "SELECT e/ehr_id/value FROM EHR e WHERE e/ehr_id/value = 'it''s'" },
      [],
    ],
    [
      'fetch and offset page the rows',
      { q: 'SELECT e/ehr_id/value AS id FROM EHR e', fetch: 1, offset: 1 },
      [[bob.ehrId]],
    ],
    [
      'an EHR predicate and a parameter',
      {
        q: 'SELECT e/ehr_id/value FROM EHR e[ehr_id/value=$x]',
        query_parameters: { x: alice.ehrId },
      },
      [[alice.ehrId]],
    ],
    [
      'a path through an archetype predicate',
      {
        q: `SELECT c/content[openEHR-EHR-OBSERVATION.blood_pressure.v2]/data[at0001]/events[at0006]/data[at0003]/items[at0004]/value/magnitude AS systolic FROM EHR e CONTAINS COMPOSITION c WHERE c/uid/value = '${seedVersionUid(c.aliceBloodPressure.uid, 3)}'`,
      },
      [[118]],
    ],
  ])('%s', async (_n, body, rows) => {
    const r = await aql(server, body);
    expect(r.status).toBe(200);
    expect(r.json().rows).toEqual(rows);
  });

  it('answers a RESULT_SET with meta, q and aliased columns', async () => {
    const r = (await aql(server, { q: EHR_AQL, fetch: 500 })).json();
    expect(Object.keys(r)).toEqual(['meta', 'q', 'columns', 'rows']);
    expect(r.meta).toMatchObject({
      _type: 'RESULTSET',
      _executed_aql: EHR_AQL,
      resultsize: 3,
      fetch: 500,
    });
    expect(r.q).toBe(EHR_AQL);
    expect(r.columns.map((x: { name: string }) => x.name)).toEqual([
      'ehr_id',
      'external_ref_id',
      'external_ref_scheme',
      'namespace',
      'time_created',
    ]);
    expect(r.columns[0]).toEqual({ name: 'ehr_id', path: '/ehr_id/value' });
  });

  it.each([
    ['another class', { q: 'SELECT p FROM PERSON p' }],
    ['OR', { q: "SELECT e FROM EHR e WHERE e/ehr_id/value = 'a' OR e/ehr_id/value = 'b'" }],
    ['an unknown variable', { q: 'SELECT x/ehr_id/value FROM EHR e' }],
    ['a parameter without value', { q: 'SELECT e FROM EHR e WHERE e/ehr_id/value = $id' }],
    ['COUNT mixed with a column', { q: 'SELECT e/ehr_id/value, COUNT(e/ehr_id/value) FROM EHR e' }],
    ['an unterminated string', { q: "SELECT e FROM EHR e WHERE e/ehr_id/value = 'x" }],
    ['trailing words', { q: 'SELECT e FROM EHR e GROUP BY e' }],
    ['no q', { fetch: 1 }],
    ['a negative fetch', { q: 'SELECT e FROM EHR e', fetch: -1 }],
    ['query_parameters that are no object', { q: 'SELECT e FROM EHR e', query_parameters: [1] }],
  ])('refuses %s with 400 and a message', async (_n, body) => {
    const r = await aql(server, body);
    expect(r.status).toBe(400);
    expect(r.json().message).toBeTruthy();
  });
});
