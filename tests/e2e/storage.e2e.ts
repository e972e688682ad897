// A full local storage in the real program: what the web view counts against its 5 MiB; a
// column-width map as large as the storage (as an older version stored for a column a server
// named with millions of characters) leaves no room for the other records; every refusal is said
// and the program goes on; the next start cuts the map back and the records save again. Then
// uploads of real size fill the history: the oldest entries give way and the view says so.
// Run: node --import tsx --test tests/e2e/storage.e2e.ts (after building; VINTREL_SHOTS_DIR,
// when set, receives screenshots).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { LOCAL_STORAGE_QUOTA } from '../../page/requests/storageCost.ts';
import { SEED_EHRS } from '../cdr/seed.ts';
import { connectInSettings, flowSuite } from './flowSuite.ts';
import { largeTemplateXml } from './largeTemplate.ts';
import { storedFilesHolding } from './storedFiles.ts';

const WIDTHS_KEY = 'mostrand-gui:query-table-column-widths';
const LABEL_START = 'column-a-server-named-';
const QUOTA = 'The quota has been exceeded.';
const HISTORY_REFUSED = `Could not record the request in the history: ${QUOTA}`;
const HISTORY_KEY = 'mostrand-gui:request-history';
// The history's line in a form, apart from its error line.
const FORM_NOTE = 'form p[role=status]';

const suite = flowSuite({
  name: 'storage',
  launch: { screen: { width: 1000, height: 600 } },
  ready: connectInSettings,
});

// Stores the largest width map the storage takes: one label as long as fits, besides ehr_id.
const FILL_WITH_WIDTHS = `
  const [key, start] = arguments;
  const map = (n) => JSON.stringify({ ehr_id: 80, [start + 'c'.repeat(n)]: 300 });
  let low = 0;
  let high = 8 * 1024 * 1024;
  for (let i = 0; i < 40 && low < high; i++) {
    const mid = Math.ceil((low + high) / 2);
    try {
      localStorage.setItem(key, map(mid));
      low = mid;
    } catch {
      high = mid - 1;
    }
  }
  localStorage.setItem(key, map(low));
  return low;
`;

/** Waits until the web view has written the long label to disk (it writes in batches). */
async function waitForLabelOnDisk() {
  const needle = LABEL_START + 'c'.repeat(64);
  const held = () => storedFilesHolding(suite.dataDir, needle).length > 0;
  for (let i = 0; i < 150 && !held(); i++) await suite.page.pause(200);
  assert.ok(held(), 'the width map reached the disk within 30 s');
}

const storedWidths = () =>
  suite.session.executeScript<string>('return localStorage.getItem(arguments[0]) ?? ""', [
    WIDTHS_KEY,
  ]);

async function bothThemes(name: string) {
  await suite.page.pause(800);
  await suite.shoot(`${name}-light`);
  await suite.session.executeScript(
    'document.querySelector(\'button[role="switch"][aria-label="Dark Mode"]\').click()',
  );
  await suite.page.pause(800);
  await suite.shoot(`${name}-dark`);
  await suite.session.executeScript(
    'document.querySelector(\'button[role="switch"][aria-label="Dark Mode"]\').click()',
  );
}

async function getEhr(): Promise<string> {
  await suite.page.open('EHR', 'Get EHR by id');
  await suite.page.type('EHR Id', SEED_EHRS.alice.ehrId);
  return suite.submit('Submit');
}

describe('a storage filled by column widths', () => {
  it(
    'says every refusal, goes on, and is cut back at the next start',
    { timeout: 180_000 },
    async () => {
      // One entry to replay later, stored with a short id: a new entry, with its UUID, does not fit
      // where it stood.
      assert.equal(await getEhr(), '200');
      await suite.session.executeScript(
        `const list = JSON.parse(localStorage.getItem(arguments[0]));
         list[0].id = 'h';
         localStorage.setItem(arguments[0], JSON.stringify(list));`,
        [HISTORY_KEY],
      );
      const length = await suite.session.executeScript<number>(FILL_WITH_WIDTHS, [
        WIDTHS_KEY,
        LABEL_START,
      ]);
      assert.ok(length > 4_000_000, `the label took ${length} characters`);

      // A view's request: its reply shows, and a note, no failure, says the history could not
      // take it.
      assert.equal(await getEhr(), '200');
      await suite.page.waitUntil(
        'return document.querySelector(arguments[0])?.textContent === arguments[1]',
        [FORM_NOTE, HISTORY_REFUSED],
      );
      assert.equal(await suite.page.errorLine(), '');
      assert.ok(await shownSoon(FORM_NOTE), 'the note shows in the window');
      await bothThemes('view-history-refused');

      // The replay of Request History says it over its outcome; the list stays as it was.
      await suite.page.open('Main Menu', 'Request History');
      await suite.page.waitForText('1 request');
      await suite.page.clickButton('Replay');
      await suite.page.waitForText(HISTORY_REFUSED);
      assert.equal(await suite.page.status(), '200');
      await bothThemes('replay-history-refused');

      // A connection cannot be saved either.
      await suite.page.open('Main Menu', 'Settings');
      await suite.page.clickButton('Add connection');
      await suite.page.type('CDR URL', suite.server.url);
      await suite.page.clickButton('Save Connection');
      await suite.page.waitForText(`Could not save the connection: ${QUOTA}`);

      // The next start cuts the map back: ehr_id keeps its width, the long label is left out.
      await waitForLabelOnDisk();
      await suite.restart();
      const widths = await storedWidths();
      assert.equal(widths, '{"ehr_id":80}');
      await suite.page.open('Main Menu', 'Settings');
      await suite.page.clickButton('Add connection');
      await suite.page.type('CDR URL', suite.server.url);
      await suite.page.clickButton('Save Connection');
      await suite.page.waitForText('Saved');
      assert.equal(await getEhr(), '200');
      assert.equal(await suite.page.errorLine(), '');
    },
  );
});

// Finds the largest text of one character repeated that the storage takes under a scratch key,
// beside what it holds, and answers it with what the other records hold as the web view would
// count them: a byte a character of text within Latin-1, else two a character.
const LARGEST_BESIDE_OTHERS = `
  const [key, fill] = arguments;
  const cost = (text) => (/[^\\u0000-\\u00ff]/.test(text) ? 2 : 1) * text.length;
  let others = 0;
  for (let i = 0; i < localStorage.length; i++) {
    const k = localStorage.key(i);
    if (k !== key) others += cost(k) + cost(localStorage.getItem(k));
  }
  let low = 0;
  let high = 8 * 1024 * 1024;
  for (let i = 0; i < 40 && low < high; i++) {
    const mid = Math.ceil((low + high) / 2);
    try {
      localStorage.setItem(key, fill.repeat(mid));
      low = mid;
    } catch {
      high = mid - 1;
    }
  }
  localStorage.removeItem(key);
  return { others, largest: low };
`;

/** Whether the element shows in the window, not covered, once the view's reveal has scrolled. */
async function shownSoon(selector: string): Promise<boolean> {
  for (let i = 0; i < 20; i++) {
    if (await suite.page.elementInWindow(selector)) return true;
    await suite.page.pause(100);
  }
  return false;
}

describe('a history of real-size uploads', () => {
  const PROBE_KEY = 'e2e:probe';

  // The engine is held to the quota and the count the history reckons its room with.
  it('counts 5 MiB, a byte a character of Latin-1 text and two of any other text', async () => {
    // Characters the key takes beside the other records, and what the count allows.
    const held: Record<string, number> = {};
    const expected: Record<string, number> = {};
    for (const [name, fill] of [
      ['ASCII', 'a'],
      ['Latin-1', '\u00e9'],
      ['a dash', '\u2013'],
    ] as const) {
      const { others, largest } = await suite.session.executeScript<{
        others: number;
        largest: number;
      }>(LARGEST_BESIDE_OTHERS, [PROBE_KEY, fill]);
      const bytes = LOCAL_STORAGE_QUOTA - others - PROBE_KEY.length;
      held[name] = largest;
      expected[name] = fill === '\u2013' ? Math.floor(bytes / 2) : bytes;
    }
    assert.deepEqual(held, expected);
  });

  it(
    'records the newest upload, the oldest entries giving way, and says so where the user acted',
    { timeout: 300_000 },
    async () => {
      const { page } = suite;
      await page.open('Main Menu', 'Request History');
      await page.locate('main button', 'Clear');
      await suite.session.executeScript(
        `const clear = [...document.querySelectorAll('main button')].find((b) => b.textContent.trim() === 'Clear');
         if (!clear.disabled) clear.click();`,
      );
      await page.waitForText('0 requests');

      // A few requests, then two templates of real size: the second has no room beside the
      // first (each costs about 3.8 MB: it holds dashes), so every older entry must go.
      for (let i = 0; i < 3; i++) assert.equal(await getEhr(), '200');
      const size = 1_900_000;
      await page.open('ADL 1.4 TEMPLATE', 'Upload a template');
      for (const templateId of ['Vintrel IPS one', 'Vintrel IPS two']) {
        const xml = largeTemplateXml(templateId, size);
        assert.ok(xml.length >= size && xml.length < size + 1000, `${xml.length} characters`);
        await page.fillEditor(xml);
        assert.equal(await suite.submit('Upload'), '201');
      }
      const note = 'The history was full: its 4 oldest entries were removed to make room.';
      await page.waitUntil(
        'return document.querySelector(arguments[0])?.textContent === arguments[1]',
        [FORM_NOTE, note],
      );
      assert.equal(await page.errorLine(), '', 'no failure line');
      assert.ok(await shownSoon(FORM_NOTE), 'the note shows in the window');
      assert.doesNotMatch(
        await suite.session.executeScript<string>(
          'return document.querySelector(arguments[0]).className',
          [FORM_NOTE],
        ),
        /red/,
        'the note is not drawn as a failure',
      );
      await bothThemes('upload-history-full');

      // Request History lists the newest upload; its replay (409, the template is there) takes
      // the place of the upload before it, and a note over the replay's outcome says so.
      await page.open('Main Menu', 'Request History');
      await page.waitForText('1 request');
      assert.match(await page.textOf('main ul li button'), /POST[\s\S]*adl1\.4[\s\S]*201/);
      await page.clickButton('Replay');
      assert.equal(await page.status(), '409');
      const replayNote = 'The history was full: its oldest entry was removed to make room.';
      await page.waitForText(replayNote);
      await page.waitForText('1 request');
      assert.match(await page.textOf('main ul li button'), /POST[\s\S]*adl1\.4[\s\S]*409/);
      const replayNoteCss = await page.locate('main p[role=status]', replayNote);
      assert.ok(await shownSoon(replayNoteCss), 'the note shows in the window');
      await bothThemes('replay-history-full');
    },
  );
});
