// A full local storage in the real program: a column-width map as large as the storage (as an
// older version stored for a column a server named with millions of characters) leaves no room
// for the other records; every refusal is said and the program goes on; the next start cuts the
// map back and the records save again. Run: node --import tsx --test tests/e2e/storage.e2e.ts
// (after building; VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { SEED_EHRS } from '../cdr/seed.ts';
import { connectInSettings, flowSuite } from './flowSuite.ts';
import { storedFilesHolding } from './storedFiles.ts';

const WIDTHS_KEY = 'mostrand-gui:query-table-column-widths';
const LABEL_START = 'column-a-server-named-';
const QUOTA = 'The quota has been exceeded.';
const HISTORY_REFUSED = `Could not record the request in the history: ${QUOTA}`;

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
      // One entry to replay later.
      assert.equal(await getEhr(), '200');
      const length = await suite.session.executeScript<number>(FILL_WITH_WIDTHS, [
        WIDTHS_KEY,
        LABEL_START,
      ]);
      assert.ok(length > 4_000_000, `the label took ${length} characters`);

      // A view's request: its reply shows, and the line says the history could not take it.
      assert.equal(await getEhr(), '200');
      await suite.page.waitUntil(
        'return document.querySelector("form p.text-red-600")?.textContent === arguments[0]',
        [HISTORY_REFUSED],
      );
      await bothThemes('view-history-refused');

      // The replay of Request History says it above the list, which stays as it was.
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
