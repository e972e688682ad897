// Template and stored-query views end to end: the real program, its page and the local openEHR
// test server. Run: node --import tsx --test tests/e2e/templates.e2e.ts (after building;
// VINTREL_BINARY picks the program, VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { SEED_TEMPLATE_ID, templateXml } from '../cdr/seed.ts';
import { startCdrServer, type CdrServer, type RecordedRequest } from '../cdr/server.ts';
import { launchVintrel, type VintrelSession } from './harness.ts';
import { FlowsPage } from './flowsPage.ts';

const BASE_PATH = '/mostrand/rest/openehr/v1';
const ADMIN_PATH = '/mostrand/rest/admin';
const TEMPLATES = `${BASE_PATH}/definition/template/adl1.4`;
const JSON_REFUSAL =
  'This endpoint only accepts templates in XML OPT format. JSON templates cannot be uploaded.';
// An id that is no file name as it stands: a colon, blanks and a slash.
const NEW_TEMPLATE_ID = 'Vintrel BP: final/2';
const NEW_TEMPLATE_FILE_NAME = 'Vintrel_BP_final_2';
const QUERY_NAME = 'org.vintrel.e2e::versions';
const QUERY_TEXT = 'SELECT e/ehr_id/value AS ehr_id FROM EHR e';
const SHOTS = process.env.VINTREL_SHOTS_DIR ?? '';

let server: CdrServer;
let session: VintrelSession;
let page: FlowsPage;
let files: string;

before(
  async () => {
    server = await startCdrServer();
    session = await launchVintrel({ env: { TZ: 'Europe/Berlin', LANG: 'en_US.UTF-8' } });
    page = new FlowsPage(session);
    files = join(session.dataDir, 'files');
    mkdirSync(files, { recursive: true });
    await page.waitForText('Dashboard', 30_000);
    await connect();
  },
  { timeout: 120_000 },
);

after(
  async () => {
    await session?.close();
    await server?.stop();
  },
  { timeout: 30_000 },
);

async function connect(): Promise<void> {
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
}

async function shoot(name: string): Promise<void> {
  if (SHOTS) await session.screenshot(`${SHOTS}/templates-${name}.png`);
}

/** Waits for the next request the server receives that satisfies the test. */
async function nextRequest(
  from: number,
  test: (r: RecordedRequest) => boolean,
): Promise<RecordedRequest> {
  for (let i = 0; i < 200; i++) {
    const found = server.requests.slice(from).find(test);
    if (found) return found;
    await page.pause(100);
  }
  throw new Error('the server did not receive the awaited request');
}

async function waitForStatus(status: string): Promise<void> {
  await page.waitUntil(
    'return document.querySelector("[data-testid=status-pill]")?.textContent === arguments[0]',
    [status],
  );
}

// Finds the body row whose cells hold all the texts and scrolls it into view.
const FIND_ROW = `
  const [cells] = arguments;
  const row = [...document.querySelectorAll('[data-testid=data-table-scroll] tbody tr')].find(
    (tr) => cells.every((c) => [...tr.cells].some((td) => td.textContent.trim() === c)));
  if (!row) return null;
  row.scrollIntoView({ block: 'center' });
  return row;
`;

/** Opens the row menu of the table row whose cells hold all the texts, and picks an entry. */
async function rowMenu(cells: string[], entry: string): Promise<void> {
  await session.waitFor(`return !!(function () { ${FIND_ROW} }).apply(null, arguments)`, 10_000, [
    cells,
  ]);
  // The menu closes when the table scrolls: open it once the scroll has settled.
  await page.pause(300);
  const opened = await session.executeScript<boolean>(
    `const row = (function () { ${FIND_ROW} }).apply(null, arguments);
     if (!row) return false;
     const box = row.cells[0].getBoundingClientRect();
     row.cells[0].dispatchEvent(new MouseEvent('contextmenu', {
       bubbles: true, cancelable: true, clientX: box.left + 5, clientY: box.top + 5 }));
     return true;`,
    [cells],
  );
  assert.equal(opened, true);
  await page.clickText('[role=menu] [role=menuitem]', entry);
}

/** The table's column labels and the cells of its body rows, top to bottom. */
async function table(): Promise<{ labels: string[]; rows: string[][] }> {
  return session.executeScript(
    `const box = document.querySelector('[data-testid=data-table-scroll]');
     return {
       labels: [...box.querySelectorAll('thead th')].map((th) => th.innerText.trim()),
       rows: [...box.querySelectorAll('tbody tr')]
         .filter((tr) => tr.cells.length > 1)
         .map((tr) => [...tr.cells].map((td) => td.innerText.trim())),
     };`,
  );
}

/** The file the web view saved under the name, in the user's download folder. */
async function downloaded(name: string): Promise<string> {
  const home = join(session.dataDir, 'home');
  const candidates = [join(home, 'Downloads', name), join(home, name)];
  for (let i = 0; i < 100; i++) {
    const path = candidates.find((p) => existsSync(p));
    if (path) {
      const text = readFileSync(path, 'utf8');
      if (text !== '') return text;
    }
    await page.pause(100);
  }
  throw new Error(`no download named ${name}`);
}

async function chooseFile(path: string): Promise<void> {
  const input = await session.findElement('input[type=file]');
  await session.sendKeys(input, path);
}

async function buttonDisabled(label: string): Promise<boolean> {
  return session.executeScript<boolean>(
    'return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0])?.disabled ?? null',
    [label],
  );
}

/** Waits until the delete view has retrieved a query and shows it. */
async function waitForPreview(): Promise<void> {
  await page.waitUntil(
    `const buttons = [...document.querySelectorAll('button')].map((b) => b.textContent.trim());
     return buttons.includes('Retrieve') &&
       !document.body.innerText.includes('Retrieve a query to preview it here');`,
  );
}

async function setAdminMode(on: boolean): Promise<void> {
  const css = 'button[role="switch"][aria-label="Admin Mode"]';
  const checked = await session.executeScript<string>(
    'return document.querySelector(arguments[0]).getAttribute("aria-checked")',
    [css],
  );
  if ((checked === 'true') !== on) await session.click(await session.findElement(css));
}

describe('template views against the local server', () => {
  it('lists the templates and opens an example composition from a row', async () => {
    const from = server.requests.length;
    await page.open('ADL 1.4 TEMPLATE', 'List templates');
    const list = await nextRequest(from, (r) => r.method === 'GET');
    assert.deepEqual([list.path, list.query], [TEMPLATES, null]);
    await waitForStatus('200');
    await page.waitForText(SEED_TEMPLATE_ID);
    await shoot('list');

    const asked = server.requests.length;
    await rowMenu([SEED_TEMPLATE_ID], 'Example composition');
    const example = await nextRequest(asked, (r) => r.path.endsWith('/example'));
    assert.deepEqual(
      [example.path, example.query, server.header(example, 'Accept')],
      [`${TEMPLATES}/${SEED_TEMPLATE_ID}/example`, 'format=JSON', 'application/json'],
    );
    await waitForStatus('200');

    const flatFrom = server.requests.length;
    await page.choose('Composition Format', 'FLAT');
    await page.clickButton('Submit');
    const flat = await nextRequest(flatFrom, (r) => r.path.endsWith('/example'));
    assert.deepEqual(
      [flat.query, server.header(flat, 'Accept')],
      ['format=FLAT', 'application/json'],
    );
    await waitForStatus('200');
    await page.clickButton('Download');
    const saved = await downloaded(`${SEED_TEMPLATE_ID}_example.json`);
    assert.ok(JSON.parse(saved));
    await shoot('example-flat');
  });

  it('refuses JSON, uploads a new template once and answers 409 the second time', async () => {
    await page.open('ADL 1.4 TEMPLATE', 'Upload a template');
    const from = server.requests.length;
    await page.type('Template XML', '  {"templateId": "x"}');
    await page.clickButton('Upload');
    await page.waitForText(JSON_REFUSAL);

    const jsonFile = join(files, 'template.json');
    writeFileSync(jsonFile, '[{"templateId": "x"}]');
    await page.type('Template XML', '<kept/>');
    await chooseFile(jsonFile);
    await page.waitForText(JSON_REFUSAL);
    assert.equal(
      await session.executeScript('return document.querySelector("textarea").value'),
      '<kept/>',
    );
    assert.deepEqual(server.requests.slice(from), []);

    const xmlFile = join(files, 'bp-final.xml');
    writeFileSync(xmlFile, templateXml(NEW_TEMPLATE_ID));
    await chooseFile(xmlFile);
    await page.waitForText('Loaded bp-final.xml');
    await page.clickButton('Upload');
    const upload = await nextRequest(from, (r) => r.method === 'POST');
    assert.deepEqual(
      [
        upload.path,
        server.header(upload, 'Content-Type'),
        server.header(upload, 'Accept'),
        server.header(upload, 'Prefer'),
        upload.body,
      ],
      [
        TEMPLATES,
        'application/xml',
        'application/xml',
        'return=representation',
        templateXml(NEW_TEMPLATE_ID),
      ],
    );
    await waitForStatus('201');
    await shoot('upload-201');

    await page.clickButton('Upload');
    await waitForStatus('409');
    assert.equal(await page.errorLine(), 'Request failed with status 409');

    await page.open('ADL 1.4 TEMPLATE', 'List templates');
    await page.waitForText(NEW_TEMPLATE_ID);
  });

  it('gets a template as XML and downloads it under a plain file name', async () => {
    await page.open('ADL 1.4 TEMPLATE', 'Get template');
    const from = server.requests.length;
    await page.type('Template Id', NEW_TEMPLATE_ID);
    await page.choose('Accept Header', 'application/xml');
    await page.clickButton('Submit');
    const sent = await nextRequest(from, (r) => r.method === 'GET');
    assert.equal(sent.path, `${TEMPLATES}/${encodeURIComponent(NEW_TEMPLATE_ID)}`);
    await waitForStatus('200');
    await page.clickButton('Download');
    const saved = await downloaded(`${NEW_TEMPLATE_FILE_NAME}.xml`);
    assert.match(saved, /^<\?xml|^</);
    assert.ok(saved.includes(NEW_TEMPLATE_ID));
    await shoot('get-template-xml');
  });
});

describe('stored-query views against the local server', () => {
  it('stores a query and two versions, lists them grouped and executes one', async () => {
    await page.open('Stored Query', 'Store a query');
    await page.type('Qualified Query Name', QUERY_NAME);
    await session.sendKeys(await session.waitForElement('textarea'), QUERY_TEXT);
    const from = server.requests.length;
    await page.clickButton('Store');
    const stored = await nextRequest(from, (r) => r.method === 'PUT');
    assert.deepEqual(
      [stored.path, server.header(stored, 'Content-Type'), stored.body],
      [`${BASE_PATH}/definition/query/${encodeURIComponent(QUERY_NAME)}`, 'text/plain', QUERY_TEXT],
    );
    await waitForStatus('200');

    // The editor keeps its text from one store to the next.
    await page.open('Stored Query', 'Store a query version');
    await session.sendKeys(await session.waitForElement('textarea'), QUERY_TEXT);
    for (const version of ['1.10.0', '1.9.0']) {
      await page.type('Qualified Query Name', QUERY_NAME);
      await page.type('Version', version);
      const at = server.requests.length;
      await page.clickButton('Store');
      const put = await nextRequest(at, (r) => r.method === 'PUT');
      assert.deepEqual(
        [put.path, put.body],
        [`${BASE_PATH}/definition/query/${encodeURIComponent(QUERY_NAME)}/${version}`, QUERY_TEXT],
      );
      await waitForStatus('200');
    }

    await page.open('Stored Query', 'List stored queries');
    await waitForStatus('200');
    await page.clickButton('Group by name');
    // Only this query's group, so that all its rows are drawn in the small window.
    const filter = await session.findElement('input[placeholder="Filter by query name"]');
    await session.sendKeys(filter, QUERY_NAME);
    await page.waitUntil(
      'return !document.querySelector("[data-testid=data-table-scroll]").innerText.includes("org.vintrel::")',
    );
    const { labels, rows } = await table();
    assert.ok(!labels.includes('q'));
    const ours = rows.filter((cells) => cells[labels.indexOf('name')] === QUERY_NAME);
    assert.deepEqual(
      ours.map((cells) => cells[labels.indexOf('version')]),
      ['1.10.0', '1.9.0', '1.0.0'],
    );
    // Saved in the program's time zone and locale, not as the server's UTC text.
    const local = (iso: string) =>
      new Date(iso).toLocaleString('en-US', { timeZone: 'Europe/Berlin' }).replace(/\s+/g, ' ');
    const savedTimes = server.store.storedQueries
      .filter((q) => q.name === QUERY_NAME)
      .map((q) => local(q.saved));
    for (const cells of ours)
      assert.ok(savedTimes.includes((cells[labels.indexOf('saved')] ?? '').replace(/\s+/g, ' ')));
    await shoot('stored-queries-grouped');

    const at = server.requests.length;
    await rowMenu([QUERY_NAME, '1.10.0'], 'Execute query');
    await page.waitUntil(
      'return document.querySelector("header h1")?.textContent === "AQL Explorer"',
    );
    const run = await nextRequest(at, (r) => r.method === 'POST' && r.path.endsWith('/query/aql'));
    // The explorer runs the formatted text it was handed.
    const sentQuery = (JSON.parse(run.body) as { q: string }).q;
    assert.equal(sentQuery, 'SELECT\ne/ehr_id/value AS ehr_id\nFROM EHR e');
    await waitForStatus('200');
    await shoot('executed-in-explorer');
  });

  it('deletes a retrieved version under the administration base path, in admin mode only', async () => {
    await setAdminMode(true);
    await page.open('Stored Query', 'List stored queries');
    await waitForStatus('200');
    const from = server.requests.length;
    await rowMenu([QUERY_NAME, '1.9.0'], 'Delete query');
    await page.waitUntil(
      'return document.querySelector("header h1")?.textContent === "Delete query"',
    );
    const retrieval = await nextRequest(
      from,
      (r) => r.method === 'GET' && r.path.includes('/definition/query/'),
    );
    assert.equal(
      retrieval.path,
      `${BASE_PATH}/definition/query/${encodeURIComponent(QUERY_NAME)}/1.9.0`,
    );
    await waitForPreview();
    assert.equal(await buttonDisabled('Delete query...'), false);

    await page.clickButton('Delete query...');
    await page.waitForText('Delete this query version?');
    const dialog = await page.textOf('[role=alertdialog]');
    assert.ok(dialog.includes(`This will permanently delete ${QUERY_NAME} version 1.9.0.`));
    assert.ok(dialog.includes('FROM EHR e'));
    await shoot('delete-confirm');
    await page.clickText('[role=alertdialog] button', 'Delete');
    const removal = await nextRequest(from, (r) => r.method === 'DELETE');
    assert.equal(removal.path, `${ADMIN_PATH}/query/${encodeURIComponent(QUERY_NAME)}/1.9.0`);
    await waitForStatus('204');
    const deletes = server.requests.slice(from).filter((r) => r.method === 'DELETE');
    assert.deepEqual(
      deletes.map((r) => r.path.startsWith(ADMIN_PATH)),
      [true],
    );
    assert.equal(await buttonDisabled('Delete query...'), true);

    // Admin mode off, then back to the delete view with a version that still exists.
    await page.open('Stored Query', 'List stored queries');
    await waitForStatus('200');
    await rowMenu([QUERY_NAME, '1.0.0'], 'Delete query');
    await page.waitUntil(
      'return document.querySelector("header h1")?.textContent === "Delete query"',
    );
    await waitForPreview();
    assert.equal(await buttonDisabled('Delete query...'), false);
    await page.open('Main Menu', 'Dashboard');
    await setAdminMode(false);
    const back = server.requests.length;
    await session.click(await session.findElement('button[aria-label="Go back"]'));
    await page.waitUntil(
      'return document.querySelector("header h1")?.textContent === "Delete query"',
    );
    await nextRequest(back, (r) => r.method === 'GET' && r.path.endsWith('/1.0.0'));
    await waitForPreview();
    await shoot('delete-without-admin-mode');
    assert.equal(await buttonDisabled('Delete query...'), true);
  });
});
