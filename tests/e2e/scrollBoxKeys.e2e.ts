// Every box that scrolls text or rows by itself is reached with Tab and scrolled with Page Down,
// End, Page Up, Home and the arrows, with keys alone once its view is open: the body of a large upload in Request
// History, a response body with nothing to fold, the response panel's request diagnostics and
// the rows of a result table. What shows is read where the engine draws it: the box's first and
// last lines inside its visible part, nothing drawn over them.
// Run: node --import tsx --test tests/e2e/scrollBoxKeys.e2e.ts (after building; VINTREL_SHOTS_DIR,
// when set, receives screenshots).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { largeResultSet } from '../cdr/behaviour.ts';
import { SEED_EHRS } from '../cdr/seed.ts';
import { CONNECTED_AT_DEFAULT_SIZE, flowSuite } from './flowSuite.ts';
import { largeTemplateXml } from './largeTemplate.ts';

const suite = flowSuite({ name: 'scroll-box-keys', ...CONNECTED_AT_DEFAULT_SIZE });
const key = (name: string) => suite.session.x11('xdotool', ['key', name]);
const DARK_SWITCH = 'button[role="switch"][aria-label="Dark Mode"]';

// The focused element's name, as a stop of the Tab walk.
const FOCUSED = `
  const el = document.activeElement;
  return el ? (el.getAttribute('aria-label') ?? el.textContent.replace(/\\s+/g, ' ').trim().slice(0, 60)) : '';
`;

// What the focused box shows: its name and role, whether a focus ring is drawn, how far it is
// scrolled, and of its lines (by the selector, blank ones aside) the first whose top and the last
// whose foot show inside its visible part, with nothing drawn over them there. A line is named by
// its labelled part, else by its text.
const SHOWN = `
  const [lines] = arguments;
  const box = document.activeElement;
  const style = getComputedStyle(box);
  const outer = box.getBoundingClientRect();
  const top = outer.top + box.clientTop;
  const left = outer.left + box.clientLeft;
  const view = { top, left, bottom: top + box.clientHeight };
  const name = (line) => {
    const labelled = line.matches('[aria-label]') ? line : line.querySelector('[aria-label]');
    const own = line.querySelector('[data-line-code]') ?? line.querySelector('td') ?? line;
    return (labelled?.getAttribute('aria-label') ?? own.textContent).replace(/\\s+/g, ' ').trim().slice(0, 60);
  };
  const drawnAt = (line, y) => {
    if (y < view.top || y > view.bottom) return false;
    const hit = document.elementFromPoint(Math.max(line.getBoundingClientRect().left, view.left) + 4, y);
    return !!hit && line.contains(hit);
  };
  const named = [...box.querySelectorAll(lines)].filter((line) => name(line) !== '');
  const first = named.find((line) => drawnAt(line, line.getBoundingClientRect().top + 2));
  const last = named.findLast((line) => drawnAt(line, line.getBoundingClientRect().bottom - 2));
  return {
    label: box.getAttribute('aria-label'),
    role: box.getAttribute('role'),
    ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
    scrollTop: box.scrollTop,
    range: box.scrollHeight - box.clientHeight,
    atEnd: box.scrollTop + box.clientHeight >= box.scrollHeight - 1,
    first: first ? name(first) : null,
    last: last ? name(last) : null,
  };
`;

interface Shown {
  label: string | null;
  role: string | null;
  ring: boolean;
  scrollTop: number;
  /** How far the box scrolls. */
  range: number;
  atEnd: boolean;
  first: string | null;
  last: string | null;
}

/** Screenshots in the light and the dark theme, switched by a script, which moves no focus. */
async function shootBoth(name: string): Promise<void> {
  const shot = name.toLowerCase().replace(/ /g, '-');
  await suite.shoot(`${shot}-light`);
  await suite.session.executeScript('document.querySelector(arguments[0]).click()', [DARK_SWITCH]);
  await suite.page.pause(300);
  await suite.shoot(`${shot}-dark`);
  await suite.session.executeScript('document.querySelector(arguments[0]).click()', [DARK_SWITCH]);
  await suite.page.pause(300);
}

/** Tab until the focus is on the stop the test names, at most `limit` times; the stops passed. */
async function tabTo(found: (stop: string) => boolean, limit = 60): Promise<string[]> {
  const stops: string[] = [];
  for (let step = 0; step < limit; step++) {
    await key('Tab');
    const stop = await suite.session.executeScript<string>(FOCUSED);
    stops.push(stop);
    if (found(stop)) break;
  }
  return stops;
}

/**
 * What the focused box shows after the key, once its scroll has come to rest: the engine scrolls
 * a box by keys in steps over some frames, and a box that draws only the lines near its view
 * draws them after.
 */
async function afterKey(name: string, lines: string): Promise<Shown> {
  await key(name);
  const read = () => suite.session.executeScript<Shown>(SHOWN, [lines]);
  let before = await read();
  for (let poll = 0; poll < 30; poll++) {
    await suite.page.pause(150);
    const now = await read();
    if (JSON.stringify(now) === JSON.stringify(before)) return now;
    before = now;
  }
  return before;
}

interface ScrollCase {
  name: string;
  size: readonly [number, number];
  /** Opens the view and brings what the box holds (clicks are allowed only here). */
  open: () => Promise<void>;
  /** With keys alone: from the opened view to where a Tab walk reaches the box. */
  before: () => Promise<void>;
  label: string;
  /** The box's lines, as a selector inside it. */
  lines: string;
  first: string;
  last: string;
}

const PLAIN_LINES = Array.from(
  { length: 300 },
  (_, i) => `line ${String(i + 1).padStart(3, '0')} of a reply with nothing to fold`,
);
const RESULT_IDS = (() => {
  const set = JSON.parse([...largeResultSet(60_000).chunks()].join('')) as { rows: string[][] };
  return set.rows.map((row) => row[0]!);
})();
const VIEWER_LINES = '[data-line-index]';
const UPLOAD = largeTemplateXml('Vintrel keys upload', 1_900_000);

const CASES: ScrollCase[] = [
  {
    name: "the response panel's request diagnostics",
    size: [1600, 1000],
    open: async () => {
      await suite.page.open('ADL 1.4 TEMPLATE', 'Upload a template');
      await suite.page.fillEditor(UPLOAD);
    },
    before: async () => {
      await tabTo((stop) => stop === 'Upload');
      const before = suite.server.requests.length;
      await key('Return');
      assert.equal(await suite.statusAfter(before), '201');
    },
    label: 'Request Diagnostics',
    lines: ':scope > h3, :scope > div > *, :scope > p',
    first: 'Request Diagnostics',
    last: 'Request body',
  },
  {
    name: 'the body of a large upload in Request History',
    size: [1000, 600],
    open: () => suite.page.open('Main Menu', 'Request History'),
    before: async () => {
      await tabTo((stop) => stop.includes('/definition/template/adl1.4'));
      await key('Return');
      await suite.page.waitUntil(
        `return [...document.querySelectorAll('main ul li button')].some((row) =>
           row.getAttribute('aria-pressed') === 'true' && row.textContent.includes('adl1.4'))`,
      );
    },
    label: 'Request body',
    lines: VIEWER_LINES,
    first: '<?xml version="1.0" encoding="UTF-8"?>',
    last: '</template>',
  },
  {
    name: 'a response body with nothing to fold',
    size: [1000, 600],
    open: async () => {
      suite.server.setBehaviour({
        respond: {
          status: 200,
          body: PLAIN_LINES.join('\n'),
          headers: { 'Content-Type': 'text/plain' },
        },
        match: { path: `/ehr/${SEED_EHRS.alice.ehrId}` },
      });
      await suite.page.open('EHR', 'Get EHR by id');
      await suite.page.type('EHR Id', SEED_EHRS.alice.ehrId);
    },
    before: async () => {
      const before = suite.server.requests.length;
      await key('Return');
      assert.equal(await suite.statusAfter(before), '200');
      suite.server.setBehaviour({});
    },
    label: 'Response body',
    lines: VIEWER_LINES,
    first: PLAIN_LINES[0]!,
    last: PLAIN_LINES.at(-1)!,
  },
  {
    name: 'the rows of a result table',
    size: [1000, 600],
    open: async () => {
      suite.server.setBehaviour({
        largeBodyBytes: 60_000,
        match: { method: 'POST', path: '/query/aql' },
      });
      await suite.page.open('Main Menu', 'AQL Explorer');
      await suite.page.fillEditor('SELECT e/ehr_id/value AS ehr_id FROM EHR e');
    },
    before: async () => {
      await tabTo((stop) => stop === 'Run Query');
      const before = suite.server.requests.length;
      await key('Return');
      assert.equal(await suite.statusAfter(before), '200');
      suite.server.setBehaviour({});
    },
    label: 'Response rows',
    lines: 'tbody tr[data-row-index]',
    first: RESULT_IDS[0]!,
    last: RESULT_IDS.at(-1)!,
  },
];

describe('a box that scrolls text or rows', () => {
  for (const c of CASES) {
    it(
      `${c.name}: Tab reaches it, Page Down, End, Page Up, Home and Down scroll it`,
      { timeout: 120_000 },
      async (t) => {
        const { page, session } = suite;
        await page.resizeWindow(...c.size);
        await c.open();
        await c.before();
        const stops = await tabTo((stop) => stop === c.label, 30);
        assert.equal(
          stops.at(-1),
          c.label,
          `Tab reaches the box; the stops were ${stops.join(' → ')}`,
        );
        const reached = await session.executeScript<Shown>(SHOWN, [c.lines]);
        const pageDown = await afterKey('Page_Down', c.lines);
        const end = await afterKey('End', c.lines);
        await shootBoth(`${c.label}-end`);
        const pageUp = await afterKey('Page_Up', c.lines);
        const home = await afterKey('Home', c.lines);
        const down = await afterKey('Down', c.lines);
        const steps = { pageDown, end, pageUp, home, down };
        t.diagnostic(
          `${c.label}: scrolls ${reached.range} px; ` +
            Object.entries(steps)
              .map(([name, shown]) => `${name} → ${Math.round(shown.scrollTop)}`)
              .join(', '),
        );
        assert.deepEqual(
          {
            reached: { ...reached, range: reached.range > 0, lastIsLast: reached.last === c.last },
            pageDown: {
              scrolled: pageDown.scrollTop > 0,
              firstIsFirst: pageDown.first === c.first,
            },
            end: { atEnd: end.atEnd, last: end.last },
            pageUp: { atEnd: pageUp.atEnd, scrolled: pageUp.scrollTop > 0 },
            home: { scrollTop: home.scrollTop, first: home.first },
            down: { scrolled: down.scrollTop > 0 },
          },
          {
            reached: {
              label: c.label,
              role: 'region',
              ring: true,
              scrollTop: 0,
              range: true,
              atEnd: false,
              first: c.first,
              last: reached.last,
              lastIsLast: false,
            },
            pageDown: { scrolled: true, firstIsFirst: false },
            end: { atEnd: true, last: c.last },
            pageUp: { atEnd: false, scrolled: true },
            home: { scrollTop: 0, first: c.first },
            down: { scrolled: true },
          },
        );
      },
    );
  }
});
