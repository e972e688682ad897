// What the user reads and types at the default window (1000×600): the folded diagnostics line
// names the request's resource, marked "…" where it is cut, a formatted query shows from its
// first column, the "Save query" dialog takes the keyboard, and the Request History's prompt
// names where its list stands.
// Keys and clicks go through the X server, as a user's do.
// Run: node --import tsx --test tests/e2e/keyboardAndText.e2e.ts (after building; VINTREL_BINARY
// picks the program, VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { SEED_EHRS } from '../cdr/seed.ts';
import { cutText } from './cutText.ts';
import { CONNECTED_AT_DEFAULT_SIZE, flowSuite } from './flowSuite.ts';
import { InView } from './inView.ts';

const suite = flowSuite({ name: 'keyboard-and-text', ...CONNECTED_AT_DEFAULT_SIZE });
const { shoot } = suite;
const view = () => new InView(suite.session);
const key = (name: string) => suite.session.x11('xdotool', ['key', name]);

const FOLDED_LINE = '[data-testid=request-diagnostics] button[aria-expanded=false]';

describe('the folded Request Diagnostics line', () => {
  it(
    'shows the end of the URL, its resource and id, a "…" where it is cut, and the whole URL as its tooltip',
    { timeout: 90_000 },
    async () => {
      const cases = [
        { id: SEED_EHRS.alice.ehrId, status: '200', shot: 'folded-line' },
        // Punctuation at the URL's end is what a right-to-left cut would move to the other end.
        { id: 'demo-(1)!', status: '404', shot: 'folded-line-punctuation' },
      ];
      const seen: Record<string, unknown>[] = [];
      for (const { id, status, shot } of cases) {
        await suite.page.open('EHR', 'Get EHR by id');
        await suite.page.type('EHR Id', id);
        assert.equal(await suite.submit('Submit'), status);
        const url = `${suite.server.url}/mostrand/rest/openehr/v1/ehr/${id}`;
        const line = await cutText(suite.session, FOLDED_LINE, url);
        assert.ok(line, `${id}: the block is folded to one line holding the URL`);
        const { from, to, ...rest } = line;
        seen.push({
          id,
          ...rest,
          cutAtStart: from > 0,
          idShows: from >= 0 && from <= url.length - id.length,
          endShows: to >= url.length - 1,
        });
        await shoot(shot);
      }
      assert.deepEqual(
        seen,
        cases.map(({ id }) => ({
          id,
          title: `${suite.server.url}/mostrand/rest/openehr/v1/ehr/${id}`,
          inOrder: true,
          covered: false,
          cut: true,
          ellipsis: true,
          cutAtStart: true,
          idShows: true,
          endShows: true,
        })),
      );
    },
  );
});

const EDITOR = 'textarea[placeholder^="Enter an AQL query"]';
// Its parameter brings the parameter panel, so the editor is narrower than the formatted WHERE line.
const LONG_QUERY =
  'SELECT e/ehr_id/value AS ehr_id, e/time_created/value AS created FROM EHR e ' +
  'WHERE e/ehr_status/subject/external_ref/id/value = $subjectId ORDER BY created DESC';

// Where the AQL editor stands and whether its first line's first word shows: inside the text
// area's own box and the main area, with the text area itself drawn there.
const EDITOR_START = `
  const area = document.querySelector(arguments[0]);
  const word = document.querySelector('[data-testid=code-editor-highlight] [data-line-index="0"] span');
  const box = area.getBoundingClientRect();
  const main = document.querySelector('main').getBoundingClientRect();
  let firstWordShows = false;
  if (word) {
    const w = word.getBoundingClientRect();
    const hit = document.elementFromPoint((w.left + w.right) / 2, (w.top + w.bottom) / 2);
    firstWordShows = w.left >= box.left && w.right <= box.left + area.clientWidth &&
      w.top >= box.top && w.bottom <= box.top + area.clientHeight &&
      w.top >= main.top && w.bottom <= main.bottom && hit === area;
  }
  return { scrollLeft: area.scrollLeft, scrollTop: area.scrollTop, word: word?.textContent ?? '',
    firstWordShows, caret: area.selectionStart, wider: area.scrollWidth > area.clientWidth };
`;

describe('the AQL editor', () => {
  it(
    'shows a formatted query from its first column, after typing scrolled it sideways',
    { timeout: 90_000 },
    async () => {
      await suite.page.open('Main Menu', 'AQL Explorer');
      await view().click(await suite.page.locate('button', 'Clear'));
      await view().click(EDITOR);
      await suite.session.x11('xdotool', ['type', '--delay', '4', LONG_QUERY]);
      await suite.page.waitUntil(
        'return document.querySelector(arguments[0]).value === arguments[1]',
        [EDITOR, LONG_QUERY],
      );
      const typed = await suite.session.executeScript<{ scrollLeft: number }>(EDITOR_START, [
        EDITOR,
      ]);
      assert.ok(typed.scrollLeft > 0, 'typing scrolls the text area with the caret');

      await view().click(await suite.page.locate('button', 'Format'));
      await suite.page.waitUntil(
        'return document.querySelector(arguments[0]).value.startsWith("SELECT\\n")',
        [EDITOR],
      );
      await suite.page.pause(200);
      assert.deepEqual(await suite.session.executeScript(EDITOR_START, [EDITOR]), {
        scrollLeft: 0,
        scrollTop: 0,
        word: 'SELECT',
        firstWordShows: true,
        caret: 0,
        // The formatted text is still wider than the editor: it could have stayed scrolled.
        wider: true,
      });
      await shoot('formatted');
    },
  );
});

// Where the focus is: in the dialog or the page behind it, and the control's name.
const FOCUS = `
  const el = document.activeElement;
  const dialog = document.querySelector('[role=dialog]');
  const where = dialog && dialog.contains(el) ? 'dialog' : 'page';
  const caption = el.tagName === 'INPUT' ? el.closest('label')?.firstChild?.textContent : null;
  return where + ' ' + (caption ?? el.getAttribute('aria-label') ?? el.textContent.trim());
`;

describe('the "Save query" dialog', () => {
  it(
    'takes the keyboard: Name first, Tab stays inside, Escape cancels, focus goes back',
    { timeout: 90_000 },
    async () => {
      const focus = () => suite.session.executeScript<string>(FOCUS);
      // Whether the dialog shows once it has had time to open or close after a key.
      const dialogAfter = async (shown: boolean) => {
        for (let n = 0; n < 30; n++) {
          const now = await suite.session.executeScript<boolean>(
            'return !!document.querySelector("[role=dialog]")',
          );
          if (now === shown) break;
          await suite.page.pause(100);
        }
        await suite.page.pause(200);
        return suite.session.executeScript<boolean>(
          'return !!document.querySelector("[role=dialog]")',
        );
      };
      const libraryOpen = () =>
        suite.session.executeScript<boolean>(
          'return !!document.querySelector("[data-testid=aql-library]")',
        );
      const walk = async (keys: string) => {
        const stops: string[] = [];
        for (let step = 0; step < 4; step++) {
          await key(keys);
          stops.push(await focus());
        }
        return stops;
      };
      await suite.page.open('Main Menu', 'AQL Explorer');
      await view().click(await suite.page.locate('button', 'AQL Library', false));
      await view().click('button[aria-label="Save current query"]');
      assert.ok(await dialogAfter(true), 'the dialog opens');
      const opened = await focus();
      await suite.session.x11('xdotool', ['type', '--delay', '20', 'Active EHRs']);
      const typed = await suite.session.executeScript<string>(
        'return document.querySelector("[role=dialog] input")?.value ?? ""',
      );
      await shoot('save-dialog');
      const tab = await walk('Tab');
      const shiftTab = await walk('shift+Tab');
      await key('Escape');
      const shownAfterEscape = await dialogAfter(false);
      assert.deepEqual(
        {
          opened,
          typed,
          tab,
          shiftTab,
          shownAfterEscape,
          focus: await focus(),
          libraryOpen: await libraryOpen(),
        },
        {
          opened: 'dialog Name',
          typed: 'Active EHRs',
          tab: ['dialog Clear', 'dialog Cancel', 'dialog Save', 'dialog Name'],
          shiftTab: ['dialog Save', 'dialog Cancel', 'dialog Clear', 'dialog Name'],
          shownAfterEscape: false,
          focus: 'page Save current query',
          libraryOpen: true,
        },
      );

      // With the keyboard alone: open again from the focused button, name the query, save it.
      await key('Return');
      const reopened = [await dialogAfter(true), await focus()];
      await suite.session.x11('xdotool', ['type', '--delay', '20', 'Mine']);
      await key('Return');
      assert.deepEqual(
        {
          reopened,
          shownAfterSave: await dialogAfter(false),
          focus: await focus(),
          saved: await suite.page.inWindow('AQL Library (1)', true),
        },
        {
          reopened: [true, 'dialog Name'],
          shownAfterSave: false,
          focus: 'page Save current query',
          saved: true,
        },
      );
    },
  );
});

const ON_THE_LEFT = 'Select a request on the left to view its details and replay it.';
const IN_THE_LIST = 'Select a request in the list to view its details and replay it.';

describe("the Request History's empty prompt", () => {
  it(
    'says "on the left" where the list stands there, and not where it stands above',
    { timeout: 90_000 },
    async () => {
      const sidebar = async (collapsed: boolean) => {
        const label = collapsed ? 'Collapse sidebar' : 'Expand sidebar';
        const found = await suite.session.executeScript<boolean>(
          'return !!document.querySelector(`button[aria-label="${arguments[0]}"]`)',
          [label],
        );
        if (found)
          await suite.session.click(
            await suite.session.findElement(`button[aria-label="${label}"]`),
          );
        await suite.page.pause(300);
      };
      await suite.page.open('Main Menu', 'Request History');
      const clear = await suite.page.locate('button', 'Clear');
      if (
        await suite.session.executeScript<boolean>(
          'return !document.querySelector(arguments[0]).disabled',
          [clear],
        )
      )
        await suite.session.click(await suite.session.findElement(clear));
      await suite.page.waitForText('0 requests');
      const cases = [
        { width: 1000, height: 600, collapsed: false, list: 'above', shot: 'history-narrow' },
        { width: 1000, height: 600, collapsed: true, list: 'left', shot: 'history-collapsed' },
        { width: 1600, height: 1000, collapsed: false, list: 'left', shot: 'history-wide' },
      ];
      const seen = [];
      for (const { width, height, collapsed, shot } of cases) {
        await suite.page.resizeWindow(width, height);
        await sidebar(collapsed);
        const list = await suite.session.executeScript<string>(
          `const list = document.querySelector('main section').getBoundingClientRect();
           const prompt = [...document.querySelectorAll('main p')]
             .find((p) => p.textContent.includes('Select a request')).getBoundingClientRect();
           return list.right <= prompt.left ? 'left' : list.bottom <= prompt.top ? 'above' : 'elsewhere';`,
        );
        seen.push({
          width,
          collapsed,
          list,
          onTheLeft: await suite.page.inWindow(ON_THE_LEFT, true),
          inTheList: await suite.page.inWindow(IN_THE_LIST, true),
        });
        await shoot(shot);
      }
      await suite.page.resizeWindow(1000, 600);
      await sidebar(false);
      assert.deepEqual(
        seen,
        cases.map(({ width, collapsed, list }) => ({
          width,
          collapsed,
          list,
          onTheLeft: list === 'left',
          inTheList: list === 'above',
        })),
      );
    },
  );
});
