// Query EHR end to end: the real program, its page and the local test server.
// Run: node --import tsx --test tests/e2e/queryehr.e2e.ts (after building; VINTREL_SHOTS_DIR,
// when set, receives screenshots).
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { HOSTILE_TEXT } from '../cdr/behaviour.ts';
import { HOSTILE_RECORDS, seedHostileRecords } from '../cdr/seed_hostile.ts';
import {
  ALICE,
  BASE_PATH,
  BOB,
  BY_NAMESPACE,
  BY_REF_ID,
  CAROL,
  EHR_BASE,
  ehrIds,
  queryListFlows,
} from './queryListFlows.ts';
import { saveDialogOf } from './saveDialog.ts';

const flows = queryListFlows('queryehr');
const { suite, queryAfter, rowsAfter, runQuery, rowMenu, chooseFromRowMenu, doubleClickRow } =
  flows;
const { setField, waitForHeading, openQueryEhr, expectRunAtMount, closeMenu } = flows;
const { countAlerts, alerts, injected, columnNames } = flows;
const { shoot, requestAfter } = suite;

describe('Query EHR against the local server', () => {
  it(
    'Query EHR sends the base query at mount and lists every EHR',
    { timeout: 60_000 },
    async () => {
      const from = await openQueryEhr();
      const sent = await queryAfter(from);
      assert.equal(sent.raw, JSON.stringify({ q: EHR_BASE, fetch: 500 }));
      const rows = await rowsAfter(from, 3);
      assert.deepEqual(ehrIds(rows), [ALICE.ehrId, BOB.ehrId, CAROL.ehrId].sort());
      assert.deepEqual(rows.find((r) => r[0] === ALICE.ehrId)?.slice(1, 4), [
        ALICE.subjectId,
        ALICE.subjectScheme,
        ALICE.namespace,
      ]);
      await shoot('query-ehr');
    },
  );

  it(
    'each filter narrows the list; quotes are doubled, blanks add nothing, backslashes are refused',
    { timeout: 90_000 },
    async () => {
      const cases: [string, Record<string, string>, string, string[]][] = [
        ['namespace', { Namespace: 'patients' }, `\nWHERE ${BY_NAMESPACE}patients'`, [ALICE.ehrId]],
        [
          'id and namespace',
          { 'External Ref ID': ` ${BOB.subjectId} `, Namespace: BOB.namespace },
          `\nWHERE ${BY_REF_ID}${BOB.subjectId}'\nAND ${BY_NAMESPACE}${BOB.namespace}'`,
          [BOB.ehrId],
        ],
        [
          'scheme',
          { 'External Ref ID': '', 'External Ref Scheme': ALICE.subjectScheme, Namespace: '' },
          `\nWHERE e/ehr_status/subject/external_ref/id/scheme = '${ALICE.subjectScheme}'`,
          [ALICE.ehrId],
        ],
        [
          'a quote',
          { 'External Ref ID': "O'Brien", 'External Ref Scheme': '' },
          `\nWHERE ${BY_REF_ID}O''Brien'`,
          [],
        ],
        [
          'blanks only',
          { 'External Ref ID': '   ', 'External Ref Scheme': '  ', Namespace: ' ' },
          '',
          [ALICE.ehrId, BOB.ehrId, CAROL.ehrId].sort(),
        ],
      ];
      await openQueryEhr();
      for (const [name, fields, tail, expected] of cases) {
        for (const [label, text] of Object.entries(fields)) await setField(label, text);
        const from = await runQuery();
        const sent = await queryAfter(from);
        assert.equal(sent.q, EHR_BASE + tail, name);
        assert.equal(sent.fetch, 500, name);
        assert.deepEqual(ehrIds(await rowsAfter(from, expected.length)), expected, name);
      }

      await setField('Namespace', 'patients\\');
      const from = await runQuery();
      await suite.page.waitForText('Namespace cannot contain a backslash');
      await suite.page.pause(300);
      assert.deepEqual(suite.server.requests.slice(from), []);
      await shoot('query-ehr-refused');
    },
  );

  describe('every row-menu entry opens its view with the right ids', () => {
    it('Query EHR: menu entries, icons and disabling', { timeout: 30_000 }, async () => {
      await rowsAfter(await openQueryEhr(), 3);
      assert.deepEqual(await rowMenu(ALICE.ehrId), [
        { label: 'Copy EHR id', disabled: false, icon: 'lucide-clipboard-copy' },
        { label: 'Get EHR by id', disabled: false, icon: 'lucide-id-card' },
        { label: 'Get EHR_STATUS by id', disabled: false, icon: 'lucide-id-card' },
        { label: 'Get VERSIONED_EHR_STATUS by id', disabled: false, icon: 'lucide-id-card' },
        {
          label: 'Get EHR by subject id and namespace',
          disabled: false,
          icon: 'lucide-user-search',
        },
        { label: 'View Compositions', disabled: false, icon: 'lucide-file-text' },
      ]);
      await closeMenu();
      const carol = await rowMenu(CAROL.ehrId);
      assert.deepEqual(
        carol.filter((i) => i.disabled).map((i) => i.label),
        ['Get EHR by subject id and namespace'],
      );
      await shoot('query-ehr-menu');
      await closeMenu();
    });

    it(
      'Query EHR: "Copy EHR id" puts the id on the clipboard with its notice',
      { timeout: 30_000 },
      async () => {
        await rowsAfter(await openQueryEhr(), 3);
        await chooseFromRowMenu(BOB.ehrId, 'Copy EHR id');
        await suite.page.waitForText('EHR id copied to clipboard');
        assert.equal(
          await suite.session.x11('xclip', ['-o', '-selection', 'clipboard']),
          BOB.ehrId,
        );
      },
    );

    const ehrEntries: [string, string, string, string, string | null][] = [
      ['Get EHR by id', 'Get EHR by id', 'GET', `/ehr/${ALICE.ehrId}`, null],
      [
        'Get EHR_STATUS by id',
        'Get EHR_STATUS at time',
        'GET',
        `/ehr/${ALICE.ehrId}/ehr_status`,
        null,
      ],
      [
        'Get VERSIONED_EHR_STATUS by id',
        'Get versioned EHR_STATUS',
        'GET',
        `/ehr/${ALICE.ehrId}/versioned_ehr_status`,
        null,
      ],
      [
        'Get EHR by subject id and namespace',
        'Get EHR by subject id and namespace',
        'GET',
        '/ehr',
        `subject_id=${ALICE.subjectId}&subject_namespace=${ALICE.namespace}`,
      ],
    ];
    for (const [entry, title, method, path, query] of ehrEntries) {
      it(`Query EHR: "${entry}" opens ${title}`, { timeout: 30_000 }, async () => {
        await rowsAfter(await openQueryEhr(), 3);
        const from = suite.server.requests.length;
        await chooseFromRowMenu(ALICE.ehrId, entry);
        await waitForHeading(title);
        await expectRunAtMount(from, method, BASE_PATH + path, query);
      });
    }

    it('Query EHR: a double-click opens the EHR', { timeout: 30_000 }, async () => {
      await rowsAfter(await openQueryEhr(), 3);
      const from = suite.server.requests.length;
      await doubleClickRow(BOB.ehrId);
      await waitForHeading('Get EHR by id');
      await requestAfter(from, (r) => r.path === `${BASE_PATH}/ehr/${BOB.ehrId}`, 'the EHR');
    });
  });

  it(
    '"Export CSV" writes the shown rows through the save dialog',
    { timeout: 60_000 },
    async () => {
      let from = await openQueryEhr();
      await rowsAfter(from, 3);
      await setField('Namespace', 'patients');
      from = await runQuery();
      await rowsAfter(from, 1);
      const target = join(suite.scratch, 'ehrs.csv');
      const dialog = await saveDialogOf(suite.session, () => suite.page.clickButton('Export CSV'));
      await dialog.save(target);
      await suite.page.waitForText('Exported');
      assert.ok(existsSync(target));
      assert.equal(
        readFileSync(target, 'utf8'),
        [
          'ehr_id,external_ref_id,external_ref_scheme,namespace,time_created',
          `${ALICE.ehrId},${ALICE.subjectId},${ALICE.subjectScheme},${ALICE.namespace},${ALICE.statusTimes[0]}`,
        ].join('\r\n'),
      );
    },
  );

  it(
    'hostile texts in the answers show as text in every cell, and no script runs',
    { timeout: 90_000 },
    async () => {
      await countAlerts();
      // Every text of the answer, the column names included.
      suite.server.setBehaviour({ hostile: true, match: { method: 'POST', path: '/query/aql' } });
      try {
        const rows = await rowsAfter(await openQueryEhr(), 3);
        for (const cell of rows.flat())
          if (cell !== '') assert.ok(cell.endsWith(HOSTILE_TEXT), cell);
        assert.ok((await columnNames()).every((label) => label.endsWith(HOSTILE_TEXT)));
        assert.equal(await injected(), 0);
        await shoot('hostile-ehrs');
      } finally {
        suite.server.setBehaviour({});
      }

      // Stored records with such texts, reached through the row menus.
      const h = HOSTILE_RECORDS;
      seedHostileRecords(suite.server.store);
      try {
        const ehrs = await rowsAfter(await openQueryEhr(), 4);
        assert.deepEqual(ehrs.find((r) => r[0] === h.ehrId)?.slice(1, 4), [
          h.subjectId,
          h.subjectScheme,
          h.namespace,
        ]);
        let from = suite.server.requests.length;
        await chooseFromRowMenu(h.ehrId, 'View Compositions');
        const compositions = await rowsAfter(from, 1);
        assert.equal(compositions[0]?.[2], h.compositionName);
        assert.equal(await injected(), 0);

        await rowsAfter(await openQueryEhr(), 4);
        from = suite.server.requests.length;
        await chooseFromRowMenu(h.ehrId, 'Get EHR by subject id and namespace');
        const lookup = await requestAfter(
          from,
          (r) => r.path === `${BASE_PATH}/ehr`,
          'the subject lookup',
        );
        const query = new URLSearchParams(lookup.query ?? '');
        assert.deepEqual(
          [query.get('subject_id'), query.get('subject_namespace')],
          [h.subjectId, h.namespace],
        );
        assert.equal(await suite.page.status(), '200');
        assert.equal(await injected(), 0);
        assert.equal(await alerts(), 0);
      } finally {
        suite.server.store.ehrs.delete(h.ehrId);
      }
    },
  );
});
