// Query EHR and Query Compositions end to end: the real program, its page and the local test server.
// Run: node --import tsx --test tests/e2e/querylists.e2e.ts (after building; VINTREL_SHOTS_DIR,
// when set, receives screenshots).
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { HOSTILE_TEXT } from '../cdr/behaviour.ts';
import { HOSTILE_RECORDS, seedHostileRecords } from '../cdr/seed_hostile.ts';
import { SEED_COMPOSITIONS, SEED_EHRS, SEED_TEMPLATE_ID, seedVersionUid } from '../cdr/seed.ts';
import { flowSuite } from './flowSuite.ts';

const BASE_PATH = '/mostrand/rest/openehr/v1';
const AQL_PATH = `${BASE_PATH}/query/aql`;
const ALICE = SEED_EHRS.alice;
const BOB = SEED_EHRS.bob;
const CAROL = SEED_EHRS.carol;
const ALICE_BP = SEED_COMPOSITIONS.aliceBloodPressure;
const ALICE_FOLLOW_UP = SEED_COMPOSITIONS.aliceFollowUp;
const ALICE_BP_UID = seedVersionUid(ALICE_BP.uid, ALICE_BP.systolic.length);
const ALICE_FOLLOW_UP_UID = seedVersionUid(ALICE_FOLLOW_UP.uid, 1);

const EHR_BASE = [
  'SELECT',
  'e/ehr_id/value AS ehr_id,',
  'e/ehr_status/subject/external_ref/id/value AS external_ref_id,',
  'e/ehr_status/subject/external_ref/id/scheme AS external_ref_scheme,',
  'e/ehr_status/subject/external_ref/namespace AS namespace,',
  'e/time_created/value AS time_created',
  'FROM EHR e',
].join('\n');
const COMPOSITIONS_BASE = [
  'SELECT',
  'c/uid/value AS composition_uid,',
  'c/archetype_details/template_id/value AS template_id,',
  'c/name/value AS name,',
  'c/context/start_time/value AS start_time,',
  'c/composer/name AS composer,',
  'e/ehr_id/value AS ehr_id',
  'FROM EHR e CONTAINS COMPOSITION c',
].join('\n');
const BY_NAMESPACE = "e/ehr_status/subject/external_ref/namespace = '";
const BY_REF_ID = "e/ehr_status/subject/external_ref/id/value = '";
const BY_EHR_ID = "e/ehr_id/value = '";
const BY_TEMPLATE = "c/archetype_details/template_id/value = '";

const suite = flowSuite({
  name: 'querylists',
  scratch: true,
  ready: async ({ server, session, page }) => {
    // A connection as an older version stored it (clear password); the store still reads it.
    await session.executeScript(
      `localStorage.setItem('mostrand-gui:cdr-connections', JSON.stringify({
        connections: [{ id: 'local', name: 'Local test CDR', cdrUrl: arguments[0], authType: 'basic',
          username: arguments[1], password: arguments[2] }],
        activeId: 'local' }))`,
      [server.url, server.username, server.password],
    );
    await session.reload();
    await page.waitForText('Connected CDR : Local test CDR', 30_000);
  },
});
const { shoot, requestAfter } = suite;

/** The next AQL query the server receives after `from`, as its parsed body. */
async function queryAfter(from: number): Promise<{ q: string; fetch: number; raw: string }> {
  const sent = await requestAfter(
    from,
    (r) => r.method === 'POST' && r.path === AQL_PATH,
    'an AQL query',
  );
  assert.equal(suite.server.header(sent, 'Content-Type'), 'application/json');
  assert.equal(suite.server.header(sent, 'Accept'), 'application/json');
  return { ...(JSON.parse(sent.body) as { q: string; fetch: number }), raw: sent.body };
}

const ROWS_SCRIPT = `
  const rows = document.querySelectorAll('[data-testid=data-table-scroll] tr[data-row-index]');
  return [...rows].map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent));`;

/** The table's rows as cell texts, once the response for `from`'s request is shown. */
async function rowsAfter(from: number, count?: number): Promise<string[][]> {
  await queryAfter(from);
  await suite.page.status();
  return suite.session.waitFor<string[][]>(
    `const rows = (() => { ${ROWS_SCRIPT} })();
     const empty = document.body.innerText.includes('No rows returned.');
     const [count] = arguments;
     if (count === null) return rows.length > 0 || empty ? rows : null;
     return rows.length === count || (count === 0 && empty) ? rows : null;`,
    15_000,
    [count ?? null],
  );
}

async function runQuery(): Promise<number> {
  const from = suite.server.requests.length;
  await suite.page.clickButton('Run Query');
  return from;
}

/** Opens the row menu of the first row whose cells hold the text; answers its entries. */
async function rowMenu(
  cellText: string,
): Promise<{ label: string; disabled: boolean; icon: string }[]> {
  await suite.session.waitFor(
    `const [text] = arguments;
     const rows = document.querySelectorAll('[data-testid=data-table-scroll] tr[data-row-index]');
     const row = [...rows].find((tr) => [...tr.querySelectorAll('td')].some((td) => td.textContent === text));
     if (!row) return false;
     const box = row.getBoundingClientRect();
     row.querySelector('td').dispatchEvent(new MouseEvent('contextmenu', {
       bubbles: true, cancelable: true, button: 2, clientX: box.left + 20, clientY: box.top + 5 }));
     return !!document.querySelector('[role=menu]');`,
    10_000,
    [cellText],
  );
  return suite.session.executeScript(
    `return [...document.querySelectorAll('[role=menu] [role=menuitem]')].map((b) => ({
       label: b.textContent.trim(), disabled: b.disabled,
       icon: [...(b.querySelector('svg')?.classList ?? [])].find((c) => c.startsWith('lucide-')) ?? '' }))`,
  );
}

async function chooseFromRowMenu(cellText: string, label: string): Promise<void> {
  const items = await rowMenu(cellText);
  const item = items.find((i) => i.label === label);
  assert.ok(item && !item.disabled, `${label} is offered and enabled`);
  await suite.page.clickText('[role=menu] [role=menuitem]', label);
}

async function doubleClickRow(cellText: string): Promise<void> {
  await suite.session.waitFor(
    `const [text] = arguments;
     const rows = document.querySelectorAll('[data-testid=data-table-scroll] tr[data-row-index]');
     const row = [...rows].find((tr) => [...tr.querySelectorAll('td')].some((td) => td.textContent === text));
     if (!row) return false;
     row.querySelector('td').dispatchEvent(new MouseEvent('dblclick', { bubbles: true, cancelable: true }));
     return true;`,
    10_000,
    [cellText],
  );
}

async function heading(): Promise<string> {
  return suite.page.textOf('header h1');
}

async function waitForHeading(title: string): Promise<void> {
  await suite.page.waitUntil(
    'return document.querySelector("header h1")?.textContent === arguments[0]',
    [title],
  );
}

async function fieldValue(label: string): Promise<string> {
  const css = await suite.page.fieldCss(label);
  return suite.session.executeScript<string>('return document.querySelector(arguments[0]).value', [
    css,
  ]);
}

/** Opens a list afresh (the router keeps a view that is already shown) and answers where its requests start. */
async function openList(group: string, item: string): Promise<number> {
  if ((await heading()) === item) await suite.page.open('Main Menu', 'Dashboard');
  const from = suite.server.requests.length;
  await suite.page.open(group, item);
  return from;
}

const openQueryEhr = () => openList('EHR', 'Query EHR');
const openQueryCompositions = () => openList('COMPOSITION', 'Query Compositions');

/** Query Compositions listing every composition: the frame still holds the EHR id last handed to it. */
async function listAllCompositions(): Promise<string[][]> {
  await rowsAfter(await openQueryCompositions());
  await setField('EHR Id', '');
  return rowsAfter(await runQuery(), 3);
}

/** Replaces a field's text. WebDriver's clear goes unseen by the page, so an empty text is set
 * the way an edit would set it. */
async function setField(label: string, text: string): Promise<void> {
  if (text !== '') return suite.page.type(label, text);
  await suite.session.executeScript(
    `const input = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, '');
     input.dispatchEvent(new Event('input', { bubbles: true }));`,
    [await suite.page.fieldCss(label)],
  );
}

const ehrIds = (rows: string[][]) => rows.map((r) => r[0]).sort();

describe('Query EHR and Query Compositions against the local server', () => {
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
    /** The target view ran its request at once when it was opened. */
    async function expectRunAtMount(
      from: number,
      method: string,
      path: string,
      query: string | null = null,
    ): Promise<void> {
      const sent = await requestAfter(from, (r) => r.method === method && r.path === path, path);
      if (query !== null) assert.equal(sent.query, query);
    }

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
      await suite.session.executeScript(
        'document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))',
      );
      const carol = await rowMenu(CAROL.ehrId);
      assert.deepEqual(
        carol.filter((i) => i.disabled).map((i) => i.label),
        ['Get EHR by subject id and namespace'],
      );
      await shoot('query-ehr-menu');
      await suite.session.executeScript(
        'document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))',
      );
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
      await suite.session.executeScript(
        'document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))',
      );
      // A first version has no revision history to show.
      const first = await rowMenu(ALICE_FOLLOW_UP_UID);
      assert.deepEqual(
        first.filter((i) => i.disabled).map((i) => i.label),
        ['View Revision History'],
      );
      await shoot('query-compositions-menu');
      await suite.session.executeScript(
        'document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))',
      );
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
        await chooseFromRowMenu(bobRowUid(), 'Add ehr_id to filter');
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
    '"Export CSV" writes the shown rows through the save dialog',
    { timeout: 60_000 },
    async () => {
      let from = await openQueryEhr();
      await rowsAfter(from, 3);
      await setField('Namespace', 'patients');
      from = await runQuery();
      await rowsAfter(from, 1);
      const target = join(suite.scratch, 'ehrs.csv');
      const windows = new Set(await visibleWindows());
      await suite.page.clickButton('Export CSV');
      await focusNewWindow(windows);
      await suite.session.x11('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
      await suite.session.x11('xdotool', ['type', '--delay', '5', target]);
      await suite.session.x11('xdotool', ['key', 'Return']);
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
      await suite.session.executeScript(
        'window.__alerts = 0; window.alert = () => { window.__alerts += 1; };',
      );
      const injected = () =>
        suite.session.executeScript<number>(
          'return document.querySelectorAll("main img, main script, main [onerror]").length',
        );

      // Every text of the answer, the column names included.
      suite.server.setBehaviour({ hostile: true, match: { method: 'POST', path: '/query/aql' } });
      try {
        const lists: [string, () => Promise<string[][]>][] = [
          ['ehrs', async () => rowsAfter(await openQueryEhr(), 3)],
          ['compositions', listAllCompositions],
        ];
        for (const [name, list] of lists) {
          const rows = await list();
          for (const cell of rows.flat())
            if (cell !== '') assert.ok(cell.endsWith(HOSTILE_TEXT), `${name}: ${cell}`);
          const labels = await suite.session.executeScript<string[]>(
            'return [...document.querySelectorAll("[data-testid=data-table-scroll] th")].map((th) => th.textContent)',
          );
          assert.ok(labels.every((label) => label.endsWith(HOSTILE_TEXT)));
          assert.equal(await injected(), 0);
          await shoot(`hostile-${name}`);
        }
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
        assert.equal(await suite.session.executeScript('return window.__alerts'), 0);
      } finally {
        suite.server.store.ehrs.delete(h.ehrId);
      }
    },
  );
});

function bobRowUid(): string {
  return seedVersionUid(
    SEED_COMPOSITIONS.bobBloodPressure.uid,
    SEED_COMPOSITIONS.bobBloodPressure.systolic.length,
  );
}

async function visibleWindows(): Promise<string[]> {
  const out = await suite.session
    .x11('xdotool', ['search', '--onlyvisible', '--name', '.*'])
    .catch(() => '');
  return out.split('\n').filter(Boolean);
}

/** Waits for a window that was not among `known` (the save dialog) and gives it the focus. */
async function focusNewWindow(known: Set<string>): Promise<void> {
  let dialog: string | undefined;
  for (let n = 0; n < 100 && !dialog; n += 1) {
    dialog = (await visibleWindows()).find((id) => !known.has(id));
    if (!dialog) await suite.page.pause(100);
  }
  assert.ok(dialog, 'the save dialog opened');
  // A window just mapped may refuse the focus for a moment (BadMatch); try again, bounded.
  for (let attempt = 1; ; attempt += 1) {
    try {
      await suite.session.x11('xdotool', ['windowfocus', '--sync', dialog]);
      break;
    } catch (error) {
      if (attempt >= 10) throw error;
      await suite.page.pause(200);
    }
  }
  await suite.page.pause(300);
}
