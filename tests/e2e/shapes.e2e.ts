// Replies of hostile shape end to end: nesting 100,000 deep, a line of megabytes and a column
// name of a megabyte in an opened list, and a large composition in the editor. The window keeps
// its page, the list shows what it can, and clicks are served while the reply is drawn.
// Run: node --import tsx --test tests/e2e/shapes.e2e.ts (after building; VINTREL_SHOTS_DIR,
// when set, receives screenshots).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { sleep } from '../tools/processes.ts';
import { SEED_EHRS } from '../cdr/seed.ts';
import { composition } from '../bench/shapes/workload.ts';
import { connectInSettings, flowSuite } from './flowSuite.ts';

const MB = 1024 * 1024;
const DEPTH = 100_000;
const DEEP = `${'['.repeat(DEPTH)}"end"${']'.repeat(DEPTH)}`;
const LONG_NAME = 'n'.repeat(MB);
const LINE_BYTES = MB;
const CRASH = 'Something went wrong';
// A held window shows as waits of seconds; the 100 ms figure is the benchmark's to print.
const CLICK_BOUND_MS = 1_000;

const record = (id: string, concept: string, extra = '') =>
  `{"template_id":"${id}","concept":${concept},"archetype_id":"openEHR-EHR-COMPOSITION.report.v1",` +
  `"created_timestamp":"2024-01-01T00:00:00Z"${extra}}`;
// A list whose first record nests 100,000 deep, whose second holds a megabyte on one line and a
// member named with a megabyte of text.
const HOSTILE_LIST = `[${record('deep.v1', DEEP)},${record(
  'long.v1',
  `"${'x'.repeat(LINE_BYTES)}"`,
  `,"${LONG_NAME}":1`,
)}]`;

const suite = flowSuite({ name: 'shapes', ready: connectInSettings, timeoutMs: 120_000 });

const bodyText = () => suite.page.bodyText();
const DARK_SWITCH = 'button[role="switch"][aria-label="Dark Mode"]';

/** Screenshots in the light theme and then the dark one, leaving the light one on. */
async function shootBothThemes(name: string): Promise<void> {
  for (const theme of ['light', 'dark']) {
    if (theme === 'dark') await suite.session.click(await suite.session.findElement(DARK_SWITCH));
    // Lets colour transitions settle before the capture.
    await sleep(800);
    await suite.shoot(`${name}-${theme}-1000x600`);
  }
  await suite.session.click(await suite.session.findElement(DARK_SWITCH));
}

/**
 * Clicks the page's title over and over, through the X server as a user would, while `work`
 * runs; answers how long each click waited before the page served it, by the page's own clock.
 */
async function clickDelaysDuring(work: () => Promise<void>): Promise<number[]> {
  await suite.session.executeScript(
    `window.__clickDelays = [];
     window.addEventListener('click', (event) => {
       window.__clickDelays.push(performance.now() - event.timeStamp);
     }, true);`,
  );
  const [x, y] = await suite.session.executeScript<[number, number]>(
    `const box = document.querySelector('header h1').getBoundingClientRect();
     return [Math.round(box.left + 4), Math.round(box.top + box.height / 2)];`,
  );
  const windows = (
    await suite.session.x11('xdotool', ['search', '--onlyvisible', '--name', 'Vintrel'])
  )
    .trim()
    .split('\n');
  const window = windows[0] ?? '';
  let working = true;
  const clicking = (async () => {
    for (let n = 0; n < 400 && working; n += 1) {
      await suite.session.x11('xdotool', [
        'mousemove',
        '--window',
        window,
        String(x),
        String(y),
        'click',
        '1',
      ]);
      await sleep(40);
    }
  })();
  try {
    await work();
  } finally {
    working = false;
    await clicking;
  }
  // Clicks still queued in the page are served before this script runs.
  return suite.session.executeScript<number[]>('return window.__clickDelays');
}

describe('replies of hostile shape', () => {
  it(
    'a list nested 100,000 deep, with a 1 MB line and a 1 MB column name, is shown and the window serves clicks',
    { timeout: 120_000 },
    async (t) => {
      suite.server.setBehaviour({
        match: { method: 'GET', path: '/definition/template/adl1.4' },
        respond: {
          status: 200,
          body: HOSTILE_LIST,
          headers: { 'Content-Type': 'application/json' },
        },
      });
      try {
        await suite.page.open('ADL 1.4 TEMPLATE', 'List templates');
        const delays = await clickDelaysDuring(async () => {
          await suite.page.waitForText('long.v1', 60_000);
        });
        await suite.shoot('deep-list');
        const text = await bodyText();
        assert.ok(!text.includes(CRASH), 'the page was replaced by its error screen');
        assert.ok(text.includes('deep.v1'));
        // The deep value is shown as its own text, cut like any long cell.
        assert.match(text, /\[{500}… \(truncated, 200,?005 chars/);
        // The column name is cut in the header like a cell.
        assert.match(text, /n{500}… \(truncated, 1,?048,?576 chars/);
        t.diagnostic(`click waits: ${delays.map((ms) => Math.round(ms)).join(', ')} ms`);
        assert.ok(delays.length > 0, 'no click reached the page');
        // The page serves a click in well under 100 ms while it draws such a reply (the waits are
        // printed above, and timed in tests/bench/shapesInWebKit.ts); this only tells a held
        // window from a busy test machine.
        assert.ok(
          delays.every((ms) => ms < CLICK_BOUND_MS),
          `clicks waited ${delays.map((ms) => Math.round(ms)).join(', ')} ms`,
        );

        // The rest of the view works: the reply's JSON is shown in the viewer, the line in pieces.
        await suite.page.clickText('button', 'JSON');
        await suite.page.waitUntil(
          'return document.querySelectorAll("[data-line-index]").length > 10',
        );
        const drawn = await suite.session.executeScript<number>(
          'return document.querySelectorAll("[data-line-index]").length',
        );
        assert.ok(drawn < 200, `${drawn} rows drawn for a screen`);
        assert.ok(!(await bodyText()).includes(CRASH));
        // Down to the long line, drawn in pieces, each after the first marked as going on.
        await suite.session.executeScript(
          `const box = document.querySelector('[data-testid="code-viewer-scroll"]');
           box.scrollTop = box.scrollHeight / 2;`,
        );
        await suite.page.waitUntil('return document.body.innerText.includes("↪")');
        await shootBothThemes('long-line');
      } finally {
        suite.server.setBehaviour({});
      }
    },
  );

  it('the stored-query list, with a member nested 100,000 deep, shows its rows', async () => {
    const list = `[{"name":"org.vintrel::deep","version":"1.0.0","type":"AQL","q":"SELECT 1","saved":"2024-01-01T00:00:00Z","extra":${DEEP}}]`;
    suite.server.setBehaviour({
      match: { method: 'GET', path: '/definition/query' },
      respond: { status: 200, body: list, headers: { 'Content-Type': 'application/json' } },
    });
    try {
      await suite.page.open('Stored Query', 'List stored queries');
      await suite.page.waitForText('org.vintrel::deep', 30_000);
      const text = await bodyText();
      assert.ok(!text.includes(CRASH), 'the page was replaced by its error screen');
      assert.match(text, /\[{500}… \(truncated, 200,?005 chars/);
    } finally {
      suite.server.setBehaviour({});
    }
  });

  it(
    '"Load current" puts a 1.3 MB composition in the editor, coloured where it is shown, and typing keeps the text exact',
    { timeout: 120_000 },
    async () => {
      const body = JSON.stringify(composition(0.95 * MB));
      suite.server.setBehaviour({
        match: { method: 'GET', path: /\/ehr\/[^/]+\/composition\/[^/]+$/ },
        respond: { status: 200, body, headers: { 'Content-Type': 'application/json' } },
      });
      try {
        await suite.page.open('COMPOSITION', 'Update composition');
        await suite.page.type('EHR Id', SEED_EHRS.alice.ehrId);
        await suite.page.type('Composition Uid', '8849182c-82ad-4088-a07f-48ead4180515');
        await suite.page.clickButton('Load current');
        const area = 'main textarea';
        await suite.page.waitUntil(
          'return (document.querySelector(arguments[0])?.value.length ?? 0) > 1000000',
          [area],
          60_000,
        );
        const loaded = await suite.session.executeScript<string>(
          'return document.querySelector(arguments[0]).value',
          [area],
        );
        assert.equal(loaded, JSON.stringify(JSON.parse(body), null, 2));
        await suite.session.executeScript(
          'document.querySelector(arguments[0]).scrollIntoView({ block: "center" })',
          [area],
        );
        await shootBothThemes('editor-loaded');

        // Scrolled to the middle, the coloured layer holds the lines in view, and moves with the text.
        const shown = await suite.session.executeScript<{
          top: number;
          drawn: number[];
          moved: string;
        }>(
          `const area = document.querySelector(arguments[0]);
           area.scrollTop = area.scrollHeight / 2;
           area.dispatchEvent(new Event('scroll'));
           return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => {
             const layer = document.querySelector('[data-testid="code-editor-highlight"]');
             const lines = [...layer.querySelectorAll('[data-line-index]')];
             const lineHeight = parseFloat(getComputedStyle(area).lineHeight);
             done({
               top: Math.floor(area.scrollTop / lineHeight),
               drawn: lines.map((line) => Number(line.dataset.lineIndex)),
               moved: lines[0].parentElement.style.transform,
             });
           })));`,
          [area],
        );
        assert.ok(
          shown.drawn.includes(shown.top) && shown.drawn.length < 200,
          JSON.stringify(shown.drawn),
        );
        assert.match(shown.moved, /translate\(.*px, -\d+(\.\d+)?px\)/);
        await shootBothThemes('editor-middle');

        // A key typed at the end: the text is the loaded one and the key.
        const input = await suite.session.findElement(area);
        await suite.session.executeScript(
          `const area = document.querySelector(arguments[0]);
           area.focus();
           area.setSelectionRange(area.value.length, area.value.length);`,
          [area],
        );
        await suite.session.sendKeys(input, 'Z');
        await suite.page.waitUntil(
          'return document.querySelector(arguments[0]).value.endsWith("Z")',
          [area],
        );
        const typed = await suite.session.executeScript<string>(
          'return document.querySelector(arguments[0]).value',
          [area],
        );
        assert.equal(typed, `${loaded}Z`);
        assert.ok(!(await bodyText()).includes(CRASH));
      } finally {
        suite.server.setBehaviour({});
      }
    },
  );
});
