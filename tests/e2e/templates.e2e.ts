// Template and stored-query views end to end: the real program, its page and the local openEHR
// test server. Run: node --import tsx --test tests/e2e/templates.e2e.ts (after building;
// VINTREL_BINARY picks the program, VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { SEED_TEMPLATE_ID, templateXml } from '../cdr/seed.ts';
import { connectInSettings, flowSuite } from './flowSuite.ts';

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

// The program's data folder holds the files the file chooser is offered.
const files = () => join(suite.session.dataDir, 'files');
const suite = flowSuite({
  name: 'templates',
  launch: { env: { TZ: 'Europe/Berlin', LANG: 'en_US.UTF-8' } },
  ready: async (s) => {
    mkdirSync(files(), { recursive: true });
    await connectInSettings(s);
  },
  timeoutMs: 120_000,
});
const { shoot, requestAfter } = suite;

async function waitForStatus(status: string): Promise<void> {
  await suite.page.waitUntil(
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
  await suite.session.waitFor(
    `return !!(function () { ${FIND_ROW} }).apply(null, arguments)`,
    10_000,
    [cells],
  );
  // The menu closes when the table scrolls: open it once the scroll has settled.
  await suite.page.pause(300);
  const opened = await suite.session.executeScript<boolean>(
    `const row = (function () { ${FIND_ROW} }).apply(null, arguments);
     if (!row) return false;
     const box = row.cells[0].getBoundingClientRect();
     row.cells[0].dispatchEvent(new MouseEvent('contextmenu', {
       bubbles: true, cancelable: true, clientX: box.left + 5, clientY: box.top + 5 }));
     return true;`,
    [cells],
  );
  assert.equal(opened, true);
  await suite.page.clickText('[role=menu] [role=menuitem]', entry);
}

/** The table's column labels and the cells of its body rows, top to bottom. */
async function table(): Promise<{ labels: string[]; rows: string[][] }> {
  return suite.session.executeScript(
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
  const home = join(suite.session.dataDir, 'home');
  const candidates = [join(home, 'Downloads', name), join(home, name)];
  for (let i = 0; i < 100; i++) {
    const path = candidates.find((p) => existsSync(p));
    if (path) {
      const text = readFileSync(path, 'utf8');
      if (text !== '') return text;
    }
    await suite.page.pause(100);
  }
  throw new Error(`no download named ${name}`);
}

async function chooseFile(path: string): Promise<void> {
  const input = await suite.session.findElement('input[type=file]');
  await suite.session.sendKeys(input, path);
}

async function buttonDisabled(label: string): Promise<boolean> {
  return suite.session.executeScript<boolean>(
    'return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0])?.disabled ?? null',
    [label],
  );
}

/** Waits until the delete view has retrieved a query and shows it. */
async function waitForPreview(): Promise<void> {
  await suite.page.waitUntil(
    `const buttons = [...document.querySelectorAll('button')].map((b) => b.textContent.trim());
     return buttons.includes('Retrieve') &&
       !document.body.innerText.includes('Retrieve a query to preview it here');`,
  );
}

async function setAdminMode(on: boolean): Promise<void> {
  const css = 'button[role="switch"][aria-label="Admin Mode"]';
  const checked = await suite.session.executeScript<string>(
    'return document.querySelector(arguments[0]).getAttribute("aria-checked")',
    [css],
  );
  if ((checked === 'true') !== on) await suite.session.click(await suite.session.findElement(css));
}

describe('template views against the local server', () => {
  it('lists the templates and opens an example composition from a row', async () => {
    const from = suite.server.requests.length;
    await suite.page.open('ADL 1.4 TEMPLATE', 'List templates');
    const list = await requestAfter(from, (r) => r.method === 'GET');
    assert.deepEqual([list.path, list.query], [TEMPLATES, null]);
    await waitForStatus('200');
    await suite.page.waitForText(SEED_TEMPLATE_ID);
    await shoot('list');

    const asked = suite.server.requests.length;
    await rowMenu([SEED_TEMPLATE_ID], 'Example composition');
    const example = await requestAfter(asked, (r) => r.path.endsWith('/example'));
    assert.deepEqual(
      [example.path, example.query, suite.server.header(example, 'Accept')],
      [`${TEMPLATES}/${SEED_TEMPLATE_ID}/example`, 'format=JSON', 'application/json'],
    );
    await waitForStatus('200');

    const flatFrom = suite.server.requests.length;
    await suite.page.choose('Composition Format', 'FLAT');
    await suite.page.clickButton('Submit');
    const flat = await requestAfter(flatFrom, (r) => r.path.endsWith('/example'));
    assert.deepEqual(
      [flat.query, suite.server.header(flat, 'Accept')],
      ['format=FLAT', 'application/json'],
    );
    await waitForStatus('200');
    await suite.page.clickButton('Download');
    const saved = await downloaded(`${SEED_TEMPLATE_ID}_example.json`);
    assert.ok(JSON.parse(saved));
    await shoot('example-flat');
  });

  it('refuses JSON, uploads a new template once and answers 409 the second time', async () => {
    await suite.page.open('ADL 1.4 TEMPLATE', 'Upload a template');
    const from = suite.server.requests.length;
    await suite.page.type('Template XML', '  {"templateId": "x"}');
    await suite.page.clickButton('Upload');
    await suite.page.waitForText(JSON_REFUSAL);

    const jsonFile = join(files(), 'template.json');
    writeFileSync(jsonFile, '[{"templateId": "x"}]');
    await suite.page.type('Template XML', '<kept/>');
    await chooseFile(jsonFile);
    await suite.page.waitForText(JSON_REFUSAL);
    assert.equal(
      await suite.session.executeScript('return document.querySelector("textarea").value'),
      '<kept/>',
    );
    assert.deepEqual(suite.server.requests.slice(from), []);

    const xmlFile = join(files(), 'bp-final.xml');
    writeFileSync(xmlFile, templateXml(NEW_TEMPLATE_ID));
    await chooseFile(xmlFile);
    await suite.page.waitForText('Loaded bp-final.xml');
    await suite.page.clickButton('Upload');
    const upload = await requestAfter(from, (r) => r.method === 'POST');
    assert.deepEqual(
      [
        upload.path,
        suite.server.header(upload, 'Content-Type'),
        suite.server.header(upload, 'Accept'),
        suite.server.header(upload, 'Prefer'),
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

    await suite.page.clickButton('Upload');
    await waitForStatus('409');
    assert.equal(await suite.page.errorLine(), 'Request failed with status 409');

    await suite.page.open('ADL 1.4 TEMPLATE', 'List templates');
    await suite.page.waitForText(NEW_TEMPLATE_ID);
  });

  it('gets a template as XML and downloads it under a plain file name', async () => {
    await suite.page.open('ADL 1.4 TEMPLATE', 'Get template');
    const from = suite.server.requests.length;
    await suite.page.type('Template Id', NEW_TEMPLATE_ID);
    await suite.page.choose('Accept Header', 'application/xml');
    await suite.page.clickButton('Submit');
    const sent = await requestAfter(from, (r) => r.method === 'GET');
    assert.equal(sent.path, `${TEMPLATES}/${encodeURIComponent(NEW_TEMPLATE_ID)}`);
    await waitForStatus('200');
    await suite.page.clickButton('Download');
    const saved = await downloaded(`${NEW_TEMPLATE_FILE_NAME}.xml`);
    assert.match(saved, /^<\?xml|^</);
    assert.ok(saved.includes(NEW_TEMPLATE_ID));
    await shoot('get-template-xml');
  });
});

describe('stored-query views against the local server', () => {
  it('stores a query and two versions, lists them grouped and executes one', async () => {
    await suite.page.open('Stored Query', 'Store a query');
    await suite.page.type('Qualified Query Name', QUERY_NAME);
    await suite.session.sendKeys(await suite.session.waitForElement('textarea'), QUERY_TEXT);
    const from = suite.server.requests.length;
    await suite.page.clickButton('Store');
    const stored = await requestAfter(from, (r) => r.method === 'PUT');
    assert.deepEqual(
      [stored.path, suite.server.header(stored, 'Content-Type'), stored.body],
      [`${BASE_PATH}/definition/query/${encodeURIComponent(QUERY_NAME)}`, 'text/plain', QUERY_TEXT],
    );
    await waitForStatus('200');

    // The editor keeps its text from one store to the next.
    await suite.page.open('Stored Query', 'Store a query version');
    await suite.session.sendKeys(await suite.session.waitForElement('textarea'), QUERY_TEXT);
    for (const version of ['1.10.0', '1.9.0']) {
      await suite.page.type('Qualified Query Name', QUERY_NAME);
      await suite.page.type('Version', version);
      const at = suite.server.requests.length;
      await suite.page.clickButton('Store');
      const put = await requestAfter(at, (r) => r.method === 'PUT');
      assert.deepEqual(
        [put.path, put.body],
        [`${BASE_PATH}/definition/query/${encodeURIComponent(QUERY_NAME)}/${version}`, QUERY_TEXT],
      );
      await waitForStatus('200');
    }

    await suite.page.open('Stored Query', 'List stored queries');
    await waitForStatus('200');
    await suite.page.clickButton('Group by name');
    // Only this query's group, so that all its rows are drawn in the small window.
    const filter = await suite.session.findElement('input[placeholder="Filter by query name"]');
    await suite.session.sendKeys(filter, QUERY_NAME);
    await suite.page.waitUntil(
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
    const savedTimes = suite.server.store.storedQueries
      .filter((q) => q.name === QUERY_NAME)
      .map((q) => local(q.saved));
    for (const cells of ours)
      assert.ok(savedTimes.includes((cells[labels.indexOf('saved')] ?? '').replace(/\s+/g, ' ')));
    await shoot('stored-queries-grouped');

    const at = suite.server.requests.length;
    await rowMenu([QUERY_NAME, '1.10.0'], 'Execute query');
    await suite.page.waitUntil(
      'return document.querySelector("header h1")?.textContent === "AQL Explorer"',
    );
    const run = await requestAfter(at, (r) => r.method === 'POST' && r.path.endsWith('/query/aql'));
    // The explorer runs the formatted text it was handed.
    const sentQuery = (JSON.parse(run.body) as { q: string }).q;
    assert.equal(sentQuery, 'SELECT\ne/ehr_id/value AS ehr_id\nFROM EHR e');
    await waitForStatus('200');
    await shoot('executed-in-explorer');
  });

  it('deletes a retrieved version under the administration base path, in admin mode only', async () => {
    await setAdminMode(true);
    await suite.page.open('Stored Query', 'List stored queries');
    await waitForStatus('200');
    const from = suite.server.requests.length;
    await rowMenu([QUERY_NAME, '1.9.0'], 'Delete query');
    await suite.page.waitUntil(
      'return document.querySelector("header h1")?.textContent === "Delete query"',
    );
    const retrieval = await requestAfter(
      from,
      (r) => r.method === 'GET' && r.path.includes('/definition/query/'),
    );
    assert.equal(
      retrieval.path,
      `${BASE_PATH}/definition/query/${encodeURIComponent(QUERY_NAME)}/1.9.0`,
    );
    await waitForPreview();
    assert.equal(await buttonDisabled('Delete query...'), false);
    // The retrieved query and the action that follows show together, without scrolling back.
    assert.ok(await suite.page.inWindow('Delete query...', true), '"Delete query..." shows');
    assert.ok(await suite.page.inWindow('SELECT', true), 'the retrieved query shows');
    await shoot('delete-retrieved');

    await suite.page.clickButton('Delete query...');
    await suite.page.waitForText('Delete this query version?');
    const dialog = await suite.page.textOf('[role=alertdialog]');
    assert.ok(dialog.includes(`This will permanently delete ${QUERY_NAME} version 1.9.0.`));
    assert.ok(dialog.includes('FROM EHR e'));
    await shoot('delete-confirm');
    await suite.page.clickText('[role=alertdialog] button', 'Delete');
    const removal = await requestAfter(from, (r) => r.method === 'DELETE');
    assert.equal(removal.path, `${ADMIN_PATH}/query/${encodeURIComponent(QUERY_NAME)}/1.9.0`);
    await waitForStatus('204');
    const deletes = suite.server.requests.slice(from).filter((r) => r.method === 'DELETE');
    assert.deepEqual(
      deletes.map((r) => r.path.startsWith(ADMIN_PATH)),
      [true],
    );
    assert.equal(await buttonDisabled('Delete query...'), true);

    // Admin mode off, then back to the delete view with a version that still exists.
    await suite.page.open('Stored Query', 'List stored queries');
    await waitForStatus('200');
    await rowMenu([QUERY_NAME, '1.0.0'], 'Delete query');
    await suite.page.waitUntil(
      'return document.querySelector("header h1")?.textContent === "Delete query"',
    );
    await waitForPreview();
    assert.equal(await buttonDisabled('Delete query...'), false);
    await suite.page.open('Main Menu', 'Dashboard');
    await setAdminMode(false);
    const back = suite.server.requests.length;
    await suite.session.click(await suite.session.findElement('button[aria-label="Go back"]'));
    await suite.page.waitUntil(
      'return document.querySelector("header h1")?.textContent === "Delete query"',
    );
    await requestAfter(back, (r) => r.method === 'GET' && r.path.endsWith('/1.0.0'));
    await waitForPreview();
    await shoot('delete-without-admin-mode');
    assert.equal(await buttonDisabled('Delete query...'), true);
  });
});
