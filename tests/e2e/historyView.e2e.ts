// Request History as the user meets it: a template upload of real size selected, the list and
// the Replay button stay within reach and the whole body can be read in its own box; and each
// entry of the list shows the end of its path, what tells one request from another, with the
// whole URL as its tooltip, in the narrow and in the wide window. Only the real engine lays out.
// Run: node --import tsx --test tests/e2e/historyView.e2e.ts (after building; VINTREL_SHOTS_DIR,
// when set, receives screenshots).
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { SEED_EHRS } from '../cdr/seed.ts';
import { cutText } from './cutText.ts';
import { CONNECTED_AT_DEFAULT_SIZE, flowSuite } from './flowSuite.ts';
import { InView } from './inView.ts';
import { largeTemplateXml } from './largeTemplate.ts';

const suite = flowSuite({ name: 'history-view', ...CONNECTED_AT_DEFAULT_SIZE });
const view = () => new InView(suite.session);
const HISTORY_KEY = 'mostrand-gui:request-history';
const SIZES = [
  [1000, 600],
  [1600, 1000],
] as const;
const DARK_SWITCH = 'button[role="switch"][aria-label="Dark Mode"]';

// Requests to one EHR whose paths differ only at their ends, as other views record them.
const EHR_PATHS = ['', '/ehr_status', '/versioned_ehr_status/revision_history'].map(
  (end) => `/mostrand/rest/openehr/v1/ehr/${SEED_EHRS.alice.ehrId}${end}`,
);

async function bothThemes(name: string): Promise<void> {
  // Away from the list, whose entry would show its tooltip over the view.
  await suite.session.x11('xdotool', ['mousemove', '0', '0']);
  await suite.page.pause(500);
  await suite.shoot(`${name}-light`);
  await suite.session.executeScript('document.querySelector(arguments[0]).click()', [DARK_SWITCH]);
  await suite.page.pause(500);
  await suite.shoot(`${name}-dark`);
  await suite.session.executeScript('document.querySelector(arguments[0]).click()', [DARK_SWITCH]);
}

/** Clicks a row of the list, by a part of its text, where the user sees it. */
async function selectRow(text: string): Promise<void> {
  const row = await suite.page.locate('main ul li button', text, false);
  await suite.session.executeScript(
    'document.querySelector(arguments[0]).scrollIntoView({ block: "nearest" })',
    [row],
  );
  await view().click(row);
  await suite.page.waitUntil(
    'return document.querySelector(arguments[0]).getAttribute("aria-pressed") === "true"',
    [row],
  );
}

describe('Request History', () => {
  const xml = largeTemplateXml('Vintrel IPS history', 1_900_000);

  before(async () => {
    const { page, session, server } = suite;
    await page.open('ADL 1.4 TEMPLATE', 'Upload a template');
    await page.fillEditor(xml);
    assert.equal(await suite.submit('Upload'), '201');
    // Requests of other views, newer than the upload.
    await session.executeScript(
      `const [key, base, paths] = arguments;
       const list = JSON.parse(localStorage.getItem(key));
       const entries = paths.map((path, i) => ({ method: 'GET', url: base + path,
         headers: { Accept: 'application/json' }, requestedAt: '2026-01-01T10:00:0' + i + '.000Z',
         durationMs: 7, status: 200, id: 'seeded-' + i }));
       localStorage.setItem(key, JSON.stringify([...entries, ...list]));`,
      [HISTORY_KEY, server.url, EHR_PATHS],
    );
  });

  it(
    'keeps the list and Replay within reach with a large upload selected, its whole body readable in its box',
    { timeout: 120_000 },
    async () => {
      const { page, session } = suite;
      await page.open('Main Menu', 'Request History');
      await page.waitForText('4 requests');
      await selectRow('adl1.4');
      const [record, windowHeight] = await session.executeScript<[number, number]>(
        `const replay = [...document.querySelectorAll('main button')].find((b) => b.textContent.trim() === 'Replay');
         return [replay.closest('section').getBoundingClientRect().height, innerHeight];`,
      );
      assert.ok(record <= windowHeight, `the record is ${record} px tall`);
      assert.ok(await view().part('main ul', 0, 40), 'the list shows');
      const replay = await page.locate('main button', 'Replay');
      assert.ok(await page.elementInWindow(replay), 'Replay shows');

      // The body's box scrolls by itself to the template's end, line breaks kept.
      const box = '[data-testid=diagnostics-body] [data-testid=code-viewer-scroll]';
      await session.executeScript(
        `const box = document.querySelector(arguments[0]);
         box.scrollIntoView({ block: 'nearest' });
         box.scrollTop = box.scrollHeight;`,
        [box],
      );
      await page.waitUntil(
        `return [...document.querySelectorAll(arguments[0] + ' [data-line-code]')]
           .some((line) => line.textContent === '</template>')`,
        [box],
      );
      assert.ok(await page.inWindow('</template>', true), "the template's end shows");
      assert.ok(await page.inWindow('</definition>', true), 'the line before it shows on its own');
      await bothThemes('body-end-1000x600');
    },
  );

  it('shows the end of each path in the list, the whole URL as its tooltip', async () => {
    const { page, session, server } = suite;
    await page.open('Main Menu', 'Request History');
    const paths = [...EHR_PATHS, '/mostrand/rest/openehr/v1/definition/template/adl1.4'];
    for (const [width, height] of SIZES) {
      await page.resizeWindow(width, height);
      await page.pause(300);
      const seen = [];
      for (const [i, path] of paths.entries()) {
        const row = `main ul li:nth-child(${i + 1}) button`;
        await session.executeScript(
          'document.querySelector(arguments[0]).scrollIntoView({ block: "nearest" })',
          [row],
        );
        const shown = await cutText(session, row, path);
        const lastSegment = path.length - path.slice(path.lastIndexOf('/') + 1).length;
        seen.push({
          path,
          title: shown?.title,
          inOrder: shown?.inOrder,
          covered: shown?.covered,
          lastSegmentShows: !!shown && shown.from >= 0 && shown.from <= lastSegment,
          endShows: !!shown && shown.to >= path.length - 1,
        });
      }
      assert.deepEqual(
        seen,
        paths.map((path) => ({
          path,
          title: server.url + path,
          inOrder: true,
          covered: false,
          lastSegmentShows: true,
          endShows: true,
        })),
        `at ${width}x${height}`,
      );
    }
    await page.resizeWindow(1000, 600);
  });

  it(
    'looks right after a replay and coming from a scrolled view',
    { timeout: 120_000 },
    async () => {
      const { page, session } = suite;
      for (const [width, height] of SIZES) {
        await page.resizeWindow(width, height);
        await page.open('Main Menu', 'Request History');
        await selectRow('adl1.4');
        // The pointer rests on the entry: its tooltip shows.
        await page.pause(1500);
        await suite.shoot(`row-tooltip-${width}x${height}`);
        await bothThemes(`upload-selected-${width}x${height}`);
        await selectRow(EHR_PATHS[1]!);
        await page.clickButton('Replay');
        assert.equal(await page.status(), '200');
        await bothThemes(`after-replay-${width}x${height}`);
        // Another view scrolled to its foot, then back here.
        await page.open('ADL 1.4 TEMPLATE', 'Upload a template');
        await session.executeScript(
          `for (const box of document.querySelectorAll('main, main *'))
           if (box.scrollHeight > box.clientHeight) box.scrollTop = box.scrollHeight;`,
        );
        await page.open('Main Menu', 'Request History');
        await page.waitForText('requests');
        await bothThemes(`from-scrolled-view-${width}x${height}`);
      }
      await page.resizeWindow(1000, 600);
    },
  );
});
