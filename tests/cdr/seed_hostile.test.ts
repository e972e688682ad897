// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { HOSTILE_RECORDS, seedHostileRecords } from './seed_hostile.ts';
import { startCdrServer, type CdrServer } from './server.ts';
import { aql } from './test_client.ts';

let server: CdrServer;
beforeAll(async () => {
  server = await startCdrServer();
});
afterAll(() => server.stop());

describe('seedHostileRecords', () => {
  it('adds an EHR and a composition whose texts come back unchanged from a query', async () => {
    const h = HOSTILE_RECORDS;
    seedHostileRecords(server.store);
    const r = await aql(server, {
      q:
        'SELECT e/ehr_status/subject/external_ref/id/value AS id, ' +
        'e/ehr_status/subject/external_ref/namespace AS ns, c/name/value AS name ' +
        `FROM EHR e CONTAINS COMPOSITION c WHERE e/ehr_id/value = '${h.ehrId}'`,
    });
    expect(r.status).toBe(200);
    expect(r.json().rows).toEqual([[h.subjectId, h.namespace, h.compositionName]]);
  });
});
