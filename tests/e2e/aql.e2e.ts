// The Dashboard and the AQL Explorer end to end: the real program, its page and the local
// openEHR test server. Run: node --import tsx --test tests/e2e/aql.e2e.ts (after building;
// VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { SEED_EHRS } from '../cdr/seed.ts';
import { startCdrServer, type CdrServer } from '../cdr/server.ts';
import { launchVintrel, makeDataDir, type VintrelSession } from './harness.ts';
import { FlowsPage } from './flowsPage.ts';

const BASE_PATH = '/mostrand/rest/openehr/v1';
const SHOTS = process.env.VINTREL_SHOTS_DIR ?? '';
const ALICE = SEED_EHRS.alice.ehrId;
const BY_ID = 'SELECT e/ehr_id/value AS ehr_id FROM EHR e WHERE e/ehr_id/value = $ehrId';

let server: CdrServer;
let dataDir: string;
let scratch: string;
let session: VintrelSession;
let page: FlowsPage;

async function start(): Promise<void> {
  session = await launchVintrel({ dataDir });
  page = new FlowsPage(session);
  await page.waitForText('Dashboard', 30_000);
}

before(
  async () => {
    server = await startCdrServer();
    dataDir = makeDataDir();
    scratch = mkdtempSync(join(tmpdir(), 'vintrel-aql-'));
    await start();
  },
  { timeout: 90_000 },
);

after(
  async () => {
    await session?.close();
    await server?.stop();
    for (const dir of [dataDir, scratch]) if (dir) rmSync(dir, { recursive: true, force: true });
  },
  { timeout: 30_000 },
);

async function shoot(name: string): Promise<void> {
  if (SHOTS) await session.screenshot(`${SHOTS}/aql-${name}.png`);
}

const cardValues = () =>
  session.executeScript<string[]>(
    'return [...document.querySelectorAll("[data-testid=stat-card] p:last-child")].map((p) => p.textContent)',
  );

async function waitForCards(expected: string[]): Promise<void> {
  await page.waitUntil(
    `return JSON.stringify([...document.querySelectorAll("[data-testid=stat-card] p:last-child")]
       .map((p) => p.textContent)) === arguments[0]`,
    [JSON.stringify(expected)],
  );
}

const EDITOR = 'textarea[placeholder^="Enter an AQL query"]';

/** Puts the text into the editor as a paste would: one input event with the whole text. */
async function pasteQuery(text: string): Promise<void> {
  await session.executeScript(
    `const area = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, arguments[1]);
     area.dispatchEvent(new Event('input', { bubbles: true }));`,
    [EDITOR, text],
  );
}

const editorText = () =>
  session.executeScript<string>('return document.querySelector(arguments[0]).value', [EDITOR]);

const aqlRequests = () =>
  server.requests.filter((r) => r.method === 'POST' && r.path === `${BASE_PATH}/query/aql`);

async function runQuery(): Promise<void> {
  const sent = server.requests.length;
  await page.clickButton('Run Query');
  for (let i = 0; i < 100 && server.requests.length === sent; i++) await page.pause(100);
  await page.status();
}

describe('Dashboard', () => {
  it('sends nothing without a CDR URL', { timeout: 60_000 }, async () => {
    await page.waitForText('Set the CDR URL in Settings to see dashboard stats.');
    assert.deepEqual(await cardValues(), ['—', '—', '—']);
    assert.deepEqual(server.requests, []);
  });

  it(
    'shows the seeded counts through requests that stay out of the history',
    { timeout: 60_000 },
    async () => {
      await page.open('Main Menu', 'Settings');
      await page.clickButton('Add connection');
      await page.type('Name', 'Local test CDR');
      await page.type('CDR URL', server.url);
      await page.type('Username', server.username);
      await page.type('Password', server.password);
      await page.clickButton('Save Connection');
      await page.waitUntil(
        'return document.querySelector("footer")?.innerText.includes("Connected CDR : Local test CDR")',
      );
      server.clearRequests();

      await page.open('Main Menu', 'Dashboard');
      await waitForCards(['3', '3', '1']);
      assert.deepEqual(server.requests.map((r) => [r.method, r.path, r.body]).sort(), [
        ['GET', `${BASE_PATH}/definition/template/adl1.4`, ''],
        [
          'POST',
          `${BASE_PATH}/query/aql`,
          '{"q":"SELECT COUNT(c/uid/value) FROM EHR e CONTAINS COMPOSITION c"}',
        ],
        ['POST', `${BASE_PATH}/query/aql`, '{"q":"SELECT COUNT(e/ehr_id/value) FROM EHR e"}'],
      ]);
      await shoot('dashboard');
      await page.open('Main Menu', 'Request History');
      await page.waitForText('0 requests');
    },
  );

  it(
    'shows one failing count as the failure and no count at all',
    { timeout: 60_000 },
    async () => {
      server.setBehaviour({
        respond: { status: 500, body: '{}' },
        match: { method: 'GET', path: '/definition/template/adl1.4' },
      });
      try {
        await page.open('Main Menu', 'Dashboard');
        await page.waitForText('Request failed with status 500');
        await waitForCards(['—', '—', '—']);
        await shoot('dashboard-failed');
      } finally {
        server.setBehaviour({});
      }
    },
  );
});

describe('AQL Explorer', () => {
  it(
    'sends a parameter value trimmed, as text, and refuses one of blanks',
    { timeout: 60_000 },
    async () => {
      await page.open('Main Menu', 'AQL Explorer');
      await pasteQuery(BY_ID);
      await page.type('ehrId', '   ');
      server.clearRequests();
      await page.clickButton('Run Query');
      await page.waitForText('Enter a value for the "ehrId" parameter before running the query.');
      assert.deepEqual(server.requests, []);

      await page.type('ehrId', `  ${ALICE}  `);
      await runQuery();
      const [sent] = aqlRequests();
      assert.deepEqual(JSON.parse(sent?.body ?? ''), {
        q: BY_ID,
        fetch: 500,
        query_parameters: { ehrId: ALICE },
      });
      await page.waitUntil(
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
      await page.clickButton('Format');
      assert.equal(
        await editorText(),
        '-- one EHR\nSELECT\ne/ehr_id/value as id\nFROM EHR e -- all of them\nWHERE e/ehr_id/value = $ehrId',
      );
      assert.equal(
        await session.executeScript(
          'return !!document.querySelector("[data-testid=parameter-panel]")',
        ),
        true,
      );
    },
  );

  it('exports the result through the save dialog', { timeout: 60_000 }, async () => {
    await pasteQuery('SELECT e/ehr_id/value AS ehr_id FROM EHR e ORDER BY e/ehr_id/value');
    await runQuery();
    const target = join(scratch, 'aql rows.csv');
    const windows = async () =>
      (await session.x11('xdotool', ['search', '--onlyvisible', '--name', '.*']).catch(() => ''))
        .split('\n')
        .filter(Boolean);
    const before = new Set(await windows());
    await page.clickButton('Export CSV');
    let dialog: string | undefined;
    for (let n = 0; n < 100 && !dialog; n++) {
      dialog = (await windows()).find((id) => !before.has(id));
      if (!dialog) await page.pause(100);
    }
    assert.ok(dialog, 'the save dialog opened');
    await session.x11('xdotool', ['windowfocus', '--sync', dialog]);
    await page.pause(300);
    await session.x11('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
    await session.x11('xdotool', ['type', '--delay', '5', target]);
    await session.x11('xdotool', ['key', 'Return']);
    await page.waitForText('Exported');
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
      await page.clickButton('AQL Library');
      await page.clickButton('Save current');
      await page.type('Name', ' Alice by id ');
      await page.clickButton('Save');
      await page.locate('button', 'AQL Library (1)');
      await shoot('explorer-library');

      await session.close();
      await start();
      await page.open('Main Menu', 'AQL Explorer');
      await pasteQuery('');
      await page.clickButton('AQL Library (1)');
      await page.clickButton('Alice by id');
      assert.equal(await editorText(), BY_ID);
      await page.type('ehrId', ALICE);
      server.clearRequests();
      await runQuery();
      assert.equal(JSON.parse(aqlRequests()[0]?.body ?? '{}').q, BY_ID);

      await page.clickButton('AQL Library (1)');
      const deleteButton = await session.findElement('button[aria-label="Delete Alice by id"]');
      await session.click(deleteButton);
      await page.waitForText('No saved queries yet.');
      await page.locate('button', 'AQL Library');
    },
  );
});
