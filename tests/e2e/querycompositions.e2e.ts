// Query Compositions end to end: the real program, its page and the local test server.
// Run: node --import tsx --test tests/e2e/querycompositions.e2e.ts (after building;
// VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { HOSTILE_TEXT } from '../cdr/behaviour.ts';
import { SEED_TEMPLATE_ID } from '../cdr/seed.ts';
import {
  ALICE,
  ALICE_BP,
  ALICE_BP_UID,
  ALICE_FOLLOW_UP_UID,
  BASE_PATH,
  BOB,
  BOB_BP_UID,
  BY_EHR_ID,
  BY_TEMPLATE,
  COMPOSITIONS_BASE,
  queryListFlows,
} from './queryListFlows.ts';

const flows = queryListFlows('querycompositions');
const { suite, queryAfter, rowsAfter, rowMenu, chooseFromRowMenu, doubleClickRow } = flows;
const { waitForHeading, fieldValue, openQueryEhr, listAllCompositions, setField } = flows;
const { expectRunAtMount, closeMenu, countAlerts, alerts, injected, columnNames } = flows;
const { shoot } = suite;

describe('Query Compositions against the local server', () => {
  it(
    '"View Compositions" lists that EHR\'s compositions at once; a template filter reruns at once',
    { timeout: 60_000 },
    async () => {
      let from = await openQueryEhr();
      await rowsAfter(from, 3);
      from = suite.server.requests.length;
      await chooseFromRowMenu(ALICE.ehrId, 'View Compositions');
      await waitForHeading('Query Compositions');
      const sent = await queryAfter(from);
      assert.equal(
        sent.raw,
        JSON.stringify({
          q: `${COMPOSITIONS_BASE}\nWHERE ${BY_EHR_ID}${ALICE.ehrId}'`,
          fetch: 200,
        }),
      );
      const rows = await rowsAfter(from, 2);
      assert.deepEqual(rows.map((r) => r[0]).sort(), [ALICE_BP_UID, ALICE_FOLLOW_UP_UID].sort());
      assert.equal(await fieldValue('EHR Id'), ALICE.ehrId);

      from = suite.server.requests.length;
      await chooseFromRowMenu(ALICE_BP_UID, 'Add template_id to filter');
      const narrowed = await queryAfter(from);
      assert.equal(
        narrowed.q,
        `${COMPOSITIONS_BASE}\nWHERE ${BY_EHR_ID}${ALICE.ehrId}'\nAND ${BY_TEMPLATE}${SEED_TEMPLATE_ID}'`,
      );
      await rowsAfter(from, 2);
      assert.equal(await fieldValue('Template Id'), SEED_TEMPLATE_ID);
      await shoot('query-compositions');
    },
  );

  describe('every row-menu entry opens its view with the right ids', () => {
    it('Query Compositions: menu entries, icons and disabling', { timeout: 30_000 }, async () => {
      await listAllCompositions();
      assert.deepEqual(await rowMenu(ALICE_BP_UID), [
        { label: 'Copy composition uid', disabled: false, icon: 'lucide-clipboard-copy' },
        { label: 'Get Composition', disabled: false, icon: 'lucide-file-text' },
        { label: 'Update Composition', disabled: false, icon: 'lucide-file-pen-line' },
        { label: 'View Revision History', disabled: false, icon: 'lucide-rotate-ccw-clock' },
        { label: 'Get EHR', disabled: false, icon: 'lucide-id-card' },
        { label: 'Add ehr_id to filter', disabled: false, icon: 'lucide-list-filter' },
        { label: 'Add template_id to filter', disabled: false, icon: 'lucide-list-filter' },
      ]);
      await closeMenu();
      // A first version has no revision history to show.
      const first = await rowMenu(ALICE_FOLLOW_UP_UID);
      assert.deepEqual(
        first.filter((i) => i.disabled).map((i) => i.label),
        ['View Revision History'],
      );
      await shoot('query-compositions-menu');
      await closeMenu();
    });

    it(
      'Query Compositions: "Copy composition uid" copies the whole uid',
      { timeout: 30_000 },
      async () => {
        await listAllCompositions();
        await chooseFromRowMenu(ALICE_BP_UID, 'Copy composition uid');
        await suite.page.waitForText('Composition uid copied to clipboard');
        assert.equal(
          await suite.session.x11('xclip', ['-o', '-selection', 'clipboard']),
          ALICE_BP_UID,
        );
      },
    );

    const compositionEntries: [string, string, string, string][] = [
      [
        'Get Composition',
        'Get composition at time',
        'GET',
        `/ehr/${ALICE.ehrId}/composition/${encodeURIComponent(ALICE_BP_UID)}`,
      ],
      [
        'View Revision History',
        'Get versioned composition revision history',
        'GET',
        `/ehr/${ALICE.ehrId}/versioned_composition/${ALICE_BP.uid}/revision_history`,
      ],
      ['Get EHR', 'Get EHR by id', 'GET', `/ehr/${ALICE.ehrId}`],
    ];
    for (const [entry, title, method, path] of compositionEntries) {
      it(`Query Compositions: "${entry}" opens ${title}`, { timeout: 30_000 }, async () => {
        await listAllCompositions();
        const from = suite.server.requests.length;
        await chooseFromRowMenu(ALICE_BP_UID, entry);
        await waitForHeading(title);
        await expectRunAtMount(from, method, BASE_PATH + path);
      });
    }

    it(
      'Query Compositions: "Update Composition" loads the current version',
      { timeout: 30_000 },
      async () => {
        await listAllCompositions();
        const from = suite.server.requests.length;
        await chooseFromRowMenu(ALICE_BP_UID, 'Update Composition');
        await waitForHeading('Update composition');
        await expectRunAtMount(
          from,
          'GET',
          `${BASE_PATH}/ehr/${ALICE.ehrId}/composition/${ALICE_BP.uid}`,
        );
        await suite.page.waitUntil(
          'return document.querySelector(arguments[0])?.value === arguments[1]',
          [await suite.page.fieldCss('Preceding version uid'), ALICE_BP_UID],
        );
        await shoot('update-composition-from-list');
      },
    );

    it('Query Compositions: a double-click opens the whole uid', { timeout: 30_000 }, async () => {
      await listAllCompositions();
      const from = suite.server.requests.length;
      await doubleClickRow(ALICE_FOLLOW_UP_UID);
      await waitForHeading('Get composition at time');
      await expectRunAtMount(
        from,
        'GET',
        `${BASE_PATH}/ehr/${ALICE.ehrId}/composition/${encodeURIComponent(ALICE_FOLLOW_UP_UID)}`,
      );
    });

    it(
      'Query Compositions: "Add ehr_id to filter" runs at once and keeps the template filter',
      { timeout: 30_000 },
      async () => {
        await listAllCompositions();
        await setField('Template Id', SEED_TEMPLATE_ID);
        const from = suite.server.requests.length;
        await chooseFromRowMenu(BOB_BP_UID, 'Add ehr_id to filter');
        const sent = await queryAfter(from);
        assert.equal(
          sent.q,
          `${COMPOSITIONS_BASE}\nWHERE ${BY_EHR_ID}${BOB.ehrId}'\nAND ${BY_TEMPLATE}${SEED_TEMPLATE_ID}'`,
        );
        await rowsAfter(from, 1);
        assert.equal(await fieldValue('EHR Id'), BOB.ehrId);
      },
    );
  });

  it(
    'hostile texts in the answers show as text in every cell, and no script runs',
    { timeout: 90_000 },
    async () => {
      await countAlerts();
      // Every text of the answer, the column names included.
      suite.server.setBehaviour({ hostile: true, match: { method: 'POST', path: '/query/aql' } });
      try {
        const rows = await listAllCompositions();
        for (const cell of rows.flat())
          if (cell !== '') assert.ok(cell.endsWith(HOSTILE_TEXT), cell);
        assert.ok((await columnNames()).every((label) => label.endsWith(HOSTILE_TEXT)));
        assert.equal(await injected(), 0);
        await shoot('hostile-compositions');
      } finally {
        suite.server.setBehaviour({});
      }
      assert.equal(await alerts(), 0);
    },
  );
});
