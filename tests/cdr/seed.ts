// Fixed data the server starts with; tests refer to it through these constants.
import { exampleComposition } from './composition_build.ts';
import { fromFlat } from './composition_flat.ts';
import { ehrStatusJson } from './rm.ts';
import { CdrStore, DEFAULT_SYSTEM_ID } from './store.ts';
import { readTemplate } from './template.ts';
import { vitalSignsOpt } from './template_opt.ts';
import { versionUid } from './versioned.ts';

export const SEED_SYSTEM_ID = DEFAULT_SYSTEM_ID;
export const SEED_TEMPLATE_ID = 'vintrel.vital_signs.v1';
export const SEED_TEMPLATE_CONCEPT = 'Vintrel Vital Signs';
export const SEED_TEMPLATE_ARCHETYPE = 'openEHR-EHR-COMPOSITION.encounter.v1';
/** The root id of the template's FLAT and STRUCTURED forms. */
export const SEED_FLAT_ROOT = 'vintrel_vital_signs';
export const SEED_TEMPLATE_CREATED = '2024-01-01T07:00:00.000Z';

/** An EHR_STATUS as a client sends it to update one: no uid, the EHR's own subject. */
export const NEW_EHR_STATUS = JSON.stringify({
  _type: 'EHR_STATUS',
  archetype_node_id: 'openEHR-EHR-EHR_STATUS.generic.v1',
  name: { value: 'EHR Status' },
  subject: { _type: 'PARTY_SELF' },
  is_queryable: true,
  is_modifiable: true,
});

/** An OPT of our own under another id, for upload tests. */
export function templateXml(templateId: string, concept = templateId): string {
  return vitalSignsOpt(templateId, concept, '0f6bd3c1-51b6-4cc7-93b2-6a0a3c8e1f11');
}

export const SEED_EHRS = {
  /** Subject added in the second EHR_STATUS version; two compositions. */
  alice: {
    ehrId: '7d44b88c-4199-4bad-97dc-d78268e01398',
    subjectId: '9999-1111',
    subjectScheme: 'id_scheme',
    namespace: 'patients',
    statusUid: 'e1a7b3c2-5d4f-4a6b-8c9d-0e1f2a3b4c5d',
    accessUid: '0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d',
    statusTimes: ['2024-01-01T08:00:00.000Z', '2024-01-05T08:00:00.000Z'],
  },
  bob: {
    ehrId: '2f0b7a4e-6c1d-4e8a-9b3f-5a7c9d1e2b40',
    subjectId: '9-999000-4',
    subjectScheme: 'nhs_number',
    namespace: 'uk_nhs',
    statusUid: 'f2b8c4d3-6e5a-4b7c-9d0e-1f2a3b4c5d6e',
    accessUid: '1b2c3d4e-5f6a-4b7c-8d9e-0f1a2b3c4d5e',
    statusTimes: ['2024-01-02T08:00:00.000Z'],
  },
  /** No subject, no compositions. */
  carol: {
    ehrId: 'c3d4e5f6-0718-4293-a4b5-c6d7e8f90a1b',
    subjectId: undefined,
    subjectScheme: undefined,
    namespace: undefined,
    statusUid: 'a3c9d5e4-7f6b-4c8d-8e1f-2a3b4c5d6e7f',
    accessUid: '2c3d4e5f-6a7b-4c8d-9e0f-1a2b3c4d5e6f',
    statusTimes: ['2024-01-03T08:00:00.000Z'],
  },
} as const;

export const SEED_COMPOSITIONS = {
  /** Three versions: systolic 120, then 125, then 118. */
  aliceBloodPressure: {
    ehrId: SEED_EHRS.alice.ehrId,
    uid: '8849182c-82ad-4088-a07f-48ead4180515',
    systolic: [120, 125, 118],
    times: ['2024-02-01T09:00:00.000Z', '2024-02-02T09:00:00.000Z', '2024-02-03T09:00:00.000Z'],
  },
  aliceFollowUp: {
    ehrId: SEED_EHRS.alice.ehrId,
    uid: '5e1f2a3b-4c5d-4e6f-8a7b-9c0d1e2f3a4b',
    systolic: [131],
    times: ['2024-03-01T10:30:00.000Z'],
  },
  /** Two versions. */
  bobBloodPressure: {
    ehrId: SEED_EHRS.bob.ehrId,
    uid: '9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d',
    systolic: [140, 135],
    times: ['2024-02-10T14:00:00.000Z', '2024-02-11T14:00:00.000Z'],
  },
} as const;

export const SEED_COMPOSER = 'Dr Seed';

export const SEED_QUERIES = [
  {
    name: 'org.vintrel::ehr_ids',
    version: '1.0.0',
    saved: '2024-01-10T12:00:00.000Z',
    q: 'SELECT e/ehr_id/value AS ehr_id FROM EHR e',
  },
  {
    name: 'org.vintrel::ehr_ids',
    version: '1.0.1',
    saved: '2024-01-11T12:00:00.000Z',
    q: 'SELECT e/ehr_id/value AS ehr_id, e/time_created/value AS time_created FROM EHR e',
  },
  {
    name: 'org.vintrel::ehr_ids',
    version: '2.0.0',
    saved: '2024-01-12T12:00:00.000Z',
    q: 'SELECT e/ehr_id/value AS ehr_id FROM EHR e WHERE e/ehr_status/subject/external_ref/namespace = $namespace',
  },
  {
    name: 'org.vintrel::composition_count',
    version: '1.0.0',
    saved: '2024-01-13T12:00:00.000Z',
    q: 'SELECT COUNT(c/uid/value) FROM EHR e CONTAINS COMPOSITION c',
  },
] as const;

/** The version uid of a seeded object's version n (from 1). */
export function seedVersionUid(objectUid: string, n: number): string {
  return versionUid(objectUid, SEED_SYSTEM_ID, n);
}

export function seedStore(store: CdrStore): void {
  const t = readTemplate(
    templateXml(SEED_TEMPLATE_ID, SEED_TEMPLATE_CONCEPT),
    SEED_TEMPLATE_CREATED,
  );
  store.templates.set(t.templateId, t);
  for (const e of Object.values(SEED_EHRS)) {
    const [first = '', ...later] = e.statusTimes;
    const subject =
      e.subjectId && e.subjectScheme && e.namespace
        ? { id: e.subjectId, scheme: e.subjectScheme, namespace: e.namespace }
        : undefined;
    store.createEhr({
      ehrId: e.ehrId,
      statusUid: e.statusUid,
      accessUid: e.accessUid,
      time: first,
      status: later.length > 0 ? undefined : ehrStatusJson('', subject),
    });
    let preceding = seedVersionUid(e.statusUid, 1);
    later.forEach((time, i) => {
      store.updateEhrStatus(e.ehrId, preceding, ehrStatusJson('', subject), time);
      preceding = seedVersionUid(e.statusUid, i + 2);
    });
  }
  for (const c of Object.values(SEED_COMPOSITIONS)) {
    const make = (systolic: number, time: string) =>
      fromFlat(exampleComposition(t, { time, composer: SEED_COMPOSER }), SEED_FLAT_ROOT, {
        [`${SEED_FLAT_ROOT}/blood_pressure:0/any_event:0/systolic|magnitude`]: systolic,
        [`${SEED_FLAT_ROOT}/blood_pressure:0/any_event:0/comment`]: `Reading ${systolic}`,
      });
    const [s0 = 0, ...rest] = c.systolic;
    const [t0 = '', ...times] = c.times;
    store.createComposition(c.ehrId, make(s0, t0), {
      uid: c.uid,
      time: t0,
      committer: SEED_COMPOSER,
    });
    rest.forEach((s, i) => {
      const time = times[i] ?? t0;
      store.updateComposition(c.ehrId, c.uid, seedVersionUid(c.uid, i + 1), make(s, time), {
        time,
        committer: SEED_COMPOSER,
      });
    });
  }
  for (const q of SEED_QUERIES) store.storeQuery(q.name, q.version, q.q, q.saved);
}
