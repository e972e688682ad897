// Records whose texts a client must show as plain text: an EHR whose subject id and namespace,
// and a composition whose name, end with HOSTILE_TEXT. Added on demand, not at start.
import { HOSTILE_TEXT } from './behaviour.ts';
import { exampleComposition } from './composition_build.ts';
import { fromFlat } from './composition_flat.ts';
import { ehrStatusJson } from './rm.ts';
import { SEED_COMPOSER, SEED_FLAT_ROOT, SEED_TEMPLATE_ID } from './seed.ts';
import type { CdrStore } from './store.ts';

export const HOSTILE_RECORDS = {
  ehrId: 'd4e5f607-1829-43a4-b5c6-d7e8f90a1b2c',
  subjectId: `9999-6666${HOSTILE_TEXT}`,
  subjectScheme: 'id_scheme',
  namespace: `patients${HOSTILE_TEXT}`,
  compositionUid: 'e5f60718-2930-44b5-86d7-e8f90a1b2c3d',
  compositionName: `Vital signs${HOSTILE_TEXT}`,
  time: '2024-04-01T08:00:00.000Z',
} as const;

export function seedHostileRecords(store: CdrStore): void {
  const h = HOSTILE_RECORDS;
  const template = store.templates.get(SEED_TEMPLATE_ID);
  if (!template) throw new Error(`the seed template ${SEED_TEMPLATE_ID} is missing`);
  store.createEhr({
    ehrId: h.ehrId,
    time: h.time,
    status: ehrStatusJson('', { id: h.subjectId, scheme: h.subjectScheme, namespace: h.namespace }),
  });
  const composition = fromFlat(
    exampleComposition(template, { time: h.time, composer: SEED_COMPOSER }),
    SEED_FLAT_ROOT,
    {},
  );
  composition.name = { value: h.compositionName };
  store.createComposition(h.ehrId, composition, { uid: h.compositionUid, time: h.time });
}
