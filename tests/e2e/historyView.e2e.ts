// Request History as the user meets it: a template upload of real size selected, the list and
// the Replay button stay within reach and the whole body can be read in its own box; and each
// entry of the list shows the end of its path, what tells one request from another, a "…" where
// the path is cut whatever character the cut falls on, and the whole URL as its tooltip, in the
// narrow and in the wide window. Only the real engine lays out.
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
// Older requests whose paths are cut where a digit, a "%", a "/" or a letter stands (the start of
// what the row shows), two template ids of real size, and a path that fits.
const TEMPLATES = '/mostrand/rest/openehr/v1/definition/template/adl1.4';
const CUT_PATHS = [
  { path: `${TEMPLATES}/International%20Patient%20Summary%20%CE%A9`, cut: true },
  { path: `${TEMPLATES}/org.s8ux%3A%3Acompositions_of_ehr%2F1.0.0`, cut: true },
  { path: `/mostrand/rest/openehr/v1/ehr/${'0123456789'.repeat(10)}`, cut: true },
  { path: `/mostrand/rest/openehr/v1/query/${'%'.repeat(100)}`, cut: true },
  { path: `/mostrand/rest/openehr/v1/query${'/'.repeat(100)}`, cut: true },
  { path: `/mostrand/rest/openehr/v1/query/${'abcdefghij'.repeat(10)}`, cut: true },
  { path: '/mostrand/ehr', cut: false },
];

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
    // Requests of other views, newer and older than the upload.
    await session.executeScript(
      `const [key, base, newer, older] = arguments;
       const list = JSON.parse(localStorage.getItem(key));
       const entries = (paths, day) => paths.map((path, i) => ({ method: 'GET', url: base + path,
         headers: { Accept: 'application/json' }, requestedAt: day + 'T10:00:0' + i + '.000Z',
         durationMs: 7, status: 200, id: day + '-' + i }));
       localStorage.setItem(key, JSON.stringify([...entries(newer, '2026-01-01'), ...list,
         ...entries(older, '2025-01-01')]));`,
      [HISTORY_KEY, server.url, EHR_PATHS, CUT_PATHS.map(({ path }) => path)],
    );
  });

  it(
    'keeps the list and Replay within reach with a large upload selected, its whole body readable in its box',
    { timeout: 120_000 },
    async () => {
      const { page, session } = suite;
      await page.open('Main Menu', 'Request History');
      await page.waitForText(`${EHR_PATHS.length + 1 + CUT_PATHS.length} requests`);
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

  it('shows the end of each path in the list, a "…" where it is cut, the whole URL as its tooltip', async () => {
    const { page, session, server } = suite;
    await page.open('Main Menu', 'Request History');
    // Newest first: the EHR paths, the upload, then the paths cut at chosen characters.
    const paths = [
      ...EHR_PATHS,
      '/mostrand/rest/openehr/v1/definition/template/adl1.4',
      ...CUT_PATHS.map(({ path }) => path),
    ];
    const ownSegment = EHR_PATHS.length + 1;
    for (const [width, height] of SIZES) {
      await page.resizeWindow(width, height);
      await page.pause(300);
      const seen: (Record<string, unknown> & { cut: boolean | undefined })[] = [];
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
          cut: shown?.cut,
          ellipsis: shown?.ellipsis,
          endShows: !!shown && shown.to >= path.length - 1,
          // The EHR paths and the upload's show their last segment whole.
          ...(i < ownSegment && {
            lastSegmentShows: !!shown && shown.from >= 0 && shown.from <= lastSegment,
          }),
        });
      }
      assert.deepEqual(
        seen,
        paths.map((path, i) => {
          const chosen = CUT_PATHS[i - ownSegment];
          // A row is marked "…" exactly where its path is cut; the chosen ones are cut as listed.
          const cut = chosen ? chosen.cut : seen[i]!.cut;
          return {
            path,
            title: server.url + path,
            inOrder: true,
            covered: false,
            cut,
            ellipsis: cut,
            endShows: true,
            ...(i < ownSegment && { lastSegmentShows: true }),
          };
        }),
        `at ${width}x${height}`,
      );
      await bothThemes(`cut-rows-${width}x${height}`);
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
