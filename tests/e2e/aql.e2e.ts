// The Dashboard and the AQL Explorer end to end: the real program, its page and the local
// openEHR test server. Run: node --import tsx --test tests/e2e/aql.e2e.ts (after building;
// VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { SEED_EHRS } from '../cdr/seed.ts';
import { connectInSettings, flowSuite } from './flowSuite.ts';

const BASE_PATH = '/mostrand/rest/openehr/v1';
const ALICE = SEED_EHRS.alice.ehrId;
const BY_ID = 'SELECT e/ehr_id/value AS ehr_id FROM EHR e WHERE e/ehr_id/value = $ehrId';

const suite = flowSuite({ name: 'aql', scratch: true });
const { shoot } = suite;

const cardValues = () =>
  suite.session.executeScript<string[]>(
    'return [...document.querySelectorAll("[data-testid=stat-card] p:last-child")].map((p) => p.textContent)',
  );

async function waitForCards(expected: string[]): Promise<void> {
  await suite.page.waitUntil(
    `return JSON.stringify([...document.querySelectorAll("[data-testid=stat-card] p:last-child")]
       .map((p) => p.textContent)) === arguments[0]`,
    [JSON.stringify(expected)],
  );
}

/** The texts of the cards that run past their card's inner edge, or are cut inside it. */
const overrunCardTexts = () =>
  suite.session.executeScript<string[]>(
    `return [...document.querySelectorAll('[data-testid=stat-card]')].flatMap((card) => {
       const inner = card.getBoundingClientRect().right - parseFloat(getComputedStyle(card).paddingRight);
       return [...card.querySelectorAll('p')]
         .filter((p) => p.scrollWidth > p.clientWidth || p.getBoundingClientRect().right > inner + 0.5)
         .map((p) => p.textContent);
     })`,
  );

const EDITOR = 'textarea[placeholder^="Enter an AQL query"]';

/** Puts the text into the editor as a paste would: one input event with the whole text. */
async function pasteQuery(text: string): Promise<void> {
  await suite.session.executeScript(
    `const area = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, arguments[1]);
     area.dispatchEvent(new Event('input', { bubbles: true }));`,
    [EDITOR, text],
  );
}

const editorText = () =>
  suite.session.executeScript<string>('return document.querySelector(arguments[0]).value', [
    EDITOR,
  ]);

const aqlRequests = () =>
  suite.server.requests.filter((r) => r.method === 'POST' && r.path === `${BASE_PATH}/query/aql`);

async function runQuery(): Promise<void> {
  await suite.submit('Run Query');
}

describe('Dashboard', () => {
  it('sends nothing without a CDR URL', { timeout: 60_000 }, async () => {
    await suite.page.waitForText('Set the CDR URL in Settings to see dashboard stats.');
    assert.deepEqual(await cardValues(), ['—', '—', '—']);
    assert.deepEqual(suite.server.requests, []);
  });

  it(
    'shows the seeded counts through requests that stay out of the history',
    { timeout: 60_000 },
    async () => {
      await connectInSettings(suite);
      suite.server.clearRequests();

      await suite.page.open('Main Menu', 'Dashboard');
      await waitForCards(['3', '3', '1']);
      assert.deepEqual(suite.server.requests.map((r) => [r.method, r.path, r.body]).sort(), [
        ['GET', `${BASE_PATH}/definition/template/adl1.4`, ''],
        [
          'POST',
          `${BASE_PATH}/query/aql`,
          '{"q":"SELECT COUNT(c/uid/value) FROM EHR e CONTAINS COMPOSITION c"}',
        ],
        ['POST', `${BASE_PATH}/query/aql`, '{"q":"SELECT COUNT(e/ehr_id/value) FROM EHR e"}'],
      ]);
      await shoot('dashboard');
      // The default window, and the widest the test screen allows.
      for (const [width, height] of [
        [1000, 600],
        [1280, 800],
      ] as const) {
        await suite.page.resizeWindow(width, height);
        assert.deepEqual(await overrunCardTexts(), [], `every card's text fits at ${width}px`);
      }
      await suite.page.resizeWindow(1000, 600);
      await suite.page.open('Main Menu', 'Request History');
      await suite.page.waitForText('0 requests');
    },
  );

  it(
    'shows one failing count as the failure and no count at all',
    { timeout: 60_000 },
    async () => {
      suite.server.setBehaviour({
        respond: { status: 500, body: '{}' },
        match: { method: 'GET', path: '/definition/template/adl1.4' },
      });
      try {
        await suite.page.open('Main Menu', 'Dashboard');
        await suite.page.waitForText('Request failed with status 500');
        await waitForCards(['—', '—', '—']);
        await shoot('dashboard-failed');
      } finally {
        suite.server.setBehaviour({});
      }
    },
  );
});

describe('AQL Explorer', () => {
  it(
    'sends a parameter value trimmed, as text, and refuses one of blanks',
    { timeout: 60_000 },
    async () => {
      await suite.page.open('Main Menu', 'AQL Explorer');
      await pasteQuery(BY_ID);
      await suite.page.type('ehrId', '   ');
      suite.server.clearRequests();
      await suite.page.clickButton('Run Query');
      await suite.page.waitForText(
        'Enter a value for the "ehrId" parameter before running the query.',
      );
      assert.deepEqual(suite.server.requests, []);

      await suite.page.type('ehrId', `  ${ALICE}  `);
      await runQuery();
      const [sent] = aqlRequests();
      assert.deepEqual(JSON.parse(sent?.body ?? ''), {
        q: BY_ID,
        fetch: 500,
        query_parameters: { ehrId: ALICE },
      });
      await suite.page.waitUntil(
        'return document.querySelector("[role=grid], table")?.innerText.includes(arguments[0])',
        [ALICE],
      );
      await shoot('explorer-parameter');
    },
  );

  it(
    'formats a commented query without losing the comment or the parameter',
    { timeout: 60_000 },
    async () => {
      await pasteQuery(
        '-- one EHR\nselect e/ehr_id/value as id from EHR e -- all of them\nwhere e/ehr_id/value = $ehrId',
      );
      await suite.page.clickButton('Format');
      assert.equal(
        await editorText(),
        '-- one EHR\nSELECT\ne/ehr_id/value as id\nFROM EHR e -- all of them\nWHERE e/ehr_id/value = $ehrId',
      );
      assert.equal(
        await suite.session.executeScript(
          'return !!document.querySelector("[data-testid=parameter-panel]")',
        ),
        true,
      );
    },
  );

  it('exports the result through the save dialog', { timeout: 60_000 }, async () => {
    await pasteQuery('SELECT e/ehr_id/value AS ehr_id FROM EHR e ORDER BY e/ehr_id/value');
    await runQuery();
    const target = join(suite.scratch, 'aql rows.csv');
    const windows = async () =>
      (
        await suite.session
          .x11('xdotool', ['search', '--onlyvisible', '--name', '.*'])
          .catch(() => '')
      )
        .split('\n')
        .filter(Boolean);
    const before = new Set(await windows());
    await suite.page.clickButton('Export CSV');
    let dialog: string | undefined;
    for (let n = 0; n < 100 && !dialog; n++) {
      dialog = (await windows()).find((id) => !before.has(id));
      if (!dialog) await suite.page.pause(100);
    }
    assert.ok(dialog, 'the save dialog opened');
    await suite.session.x11('xdotool', ['windowfocus', '--sync', dialog]);
    await suite.page.pause(300);
    await suite.session.x11('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
    await suite.session.x11('xdotool', ['type', '--delay', '5', target]);
    await suite.session.x11('xdotool', ['key', 'Return']);
    await suite.page.waitForText('Exported');
    assert.ok(existsSync(target));
    const ids = Object.values(SEED_EHRS)
      .map((e) => e.ehrId)
      .sort();
    assert.deepEqual(
      readFileSync(target, 'utf8')
        .replace(/^\uFEFF/, '')
        .trim()
        .split(/\r?\n/),
      ['ehr_id', ...ids],
    );
  });

  it(
    'keeps a saved query across a restart, runs it from the library and deletes it',
    { timeout: 120_000 },
    async () => {
      await pasteQuery(BY_ID);
      await suite.page.clickButton('AQL Library');
      await suite.page.clickButton('Save current');
      await suite.page.type('Name', ' Alice by id ');
      await suite.page.clickButton('Save');
      await suite.page.locate('button', 'AQL Library (1)');
      await shoot('explorer-library');

      await suite.restart();
      await suite.page.open('Main Menu', 'AQL Explorer');
      await pasteQuery('');
      await suite.page.clickButton('AQL Library (1)');
      await suite.page.clickButton('Alice by id');
      assert.equal(await editorText(), BY_ID);
      await suite.page.type('ehrId', ALICE);
      suite.server.clearRequests();
      await runQuery();
      assert.equal(JSON.parse(aqlRequests()[0]?.body ?? '{}').q, BY_ID);

      await suite.page.clickButton('AQL Library (1)');
      const deleteButton = await suite.session.findElement(
        'button[aria-label="Delete Alice by id"]',
      );
      await suite.session.click(deleteButton);
      await suite.page.waitForText('No saved queries yet.');
      await suite.page.locate('button', 'AQL Library');
    },
  );
});
