// What a user sees at the default window (1000×600, sidebar open, the form above the result):
// every view opens at its top, a reply shows its status and first lines, a call without a reply
// shows its failure and hint, a replay shows its outcome, a reply without a body says so.
// Run: node --import tsx --test tests/e2e/replyInView.e2e.ts (after building; VINTREL_BINARY
// picks the program, VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { createServer } from 'node:net';
import { describe, it } from 'node:test';
import { NEW_EHR_STATUS, SEED_EHRS, seedVersionUid } from '../cdr/seed.ts';
import { CONNECTED_AT_DEFAULT_SIZE, flowSuite } from './flowSuite.ts';

const ALICE = SEED_EHRS.alice;
const EHR_PATH = `/mostrand/rest/openehr/v1/ehr/${ALICE.ehrId}`;
const REFUSED_HINT = 'The CDR server refused the connection';

const suite = flowSuite({ name: 'reply-in-view', ...CONNECTED_AT_DEFAULT_SIZE });
const { shoot, submit } = suite;

/** The main area's scroll offset. */
const mainScroll = () =>
  suite.session.executeScript<number>('return document.querySelector("main").scrollTop');

/** Get EHR by id with Alice's id, submitted: the page scrolls down to the reply. */
async function scrolledLookup(): Promise<void> {
  await suite.page.open('EHR', 'Get EHR by id');
  await suite.page.type('EHR Id', ALICE.ehrId);
  assert.equal(await submit('Submit'), '200');
  await suite.page.waitUntil('return document.querySelector("main").scrollTop > 0');
}

async function waitForTitle(title: string): Promise<void> {
  await suite.page.waitUntil(
    'return document.querySelector("header h1")?.textContent === arguments[0]',
    [title],
  );
}

/** Whether the view shows from its top: the main area is not scrolled, the breadcrumb in view. */
async function atTop(): Promise<boolean> {
  return (
    (await mainScroll()) === 0 && (await suite.page.elementInWindow('button[aria-label="Go back"]'))
  );
}

/** Opens the row menu of the Query EHR row holding the text and chooses the entry. */
async function chooseFromRowMenu(cellText: string, label: string): Promise<void> {
  await suite.page.openRowMenu(cellText);
  await suite.page.clickText('[role=menu] [role=menuitem]', label);
}

/** Adds a connection without a password and makes it the active one. */
async function activateConnection(name: string, url: string): Promise<void> {
  await suite.page.addConnection(name, url);
  await suite.page.clickButton('Set as Active');
  await suite.page.waitForActiveConnection(name);
}

/** A loopback port that nothing listens on. */
function closedPort(): Promise<number> {
  return new Promise((done) => {
    const probe = createServer();
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      probe.close(() => done(typeof address === 'object' && address ? address.port : 0));
    });
  });
}

/** The selected entry of the Request History list, and whether it shows inside the list. */
async function selectedEntry(): Promise<{ index: number; status: string; shown: boolean }> {
  return suite.session.executeScript(
    `const list = document.querySelector('main ul');
     const rows = [...list.querySelectorAll('li > button')];
     const index = rows.findIndex((row) => row.getAttribute('aria-pressed') === 'true');
     const row = rows[index];
     if (!row) return { index, status: '', shown: false };
     const box = row.getBoundingClientRect(), view = list.getBoundingClientRect();
     return { index, status: row.querySelector('span.font-semibold').textContent,
       shown: box.top >= view.top && box.bottom <= view.top + list.clientHeight };`,
  );
}

const historyCount = () =>
  suite.session.executeScript<string>(
    'return document.querySelector("main section header span")?.textContent ?? ""',
  );

describe('at the default window', () => {
  it(
    'opens every view at its top, whichever way it is reached from a scrolled one',
    { timeout: 180_000 },
    async () => {
      const cases: {
        how: string;
        from: () => Promise<void>;
        go: () => Promise<void>;
        title: string;
      }[] = [
        {
          how: 'the sidebar',
          from: scrolledLookup,
          go: () => suite.page.open('Main Menu', 'AQL Explorer'),
          title: 'AQL Explorer',
        },
        {
          how: 'the back arrow',
          from: async () => {
            await suite.page.open('Main Menu', 'AQL Explorer');
            await scrolledLookup();
          },
          go: async () =>
            suite.session.click(await suite.session.findElement('button[aria-label="Go back"]')),
          title: 'AQL Explorer',
        },
        {
          how: "a view's button",
          from: scrolledLookup,
          go: () => suite.page.clickButton('Get EHR_STATUS'),
          title: 'Get EHR_STATUS at time',
        },
        {
          how: 'a row menu',
          from: async () => {
            // Query EHR lists at once and scrolls down to its table.
            await suite.page.open('EHR', 'Query EHR');
            await suite.page.locate('tr[data-row-index] td', ALICE.ehrId);
            await suite.page.waitUntil('return document.querySelector("main").scrollTop > 0');
          },
          go: () => chooseFromRowMenu(ALICE.ehrId, 'Get EHR by id'),
          title: 'Get EHR by id',
        },
      ];
      const shown: [string, boolean][] = [];
      for (const { how, from, go, title } of cases) {
        await from();
        // A view that asks at once shows its top until its reply comes.
        suite.server.setBehaviour({ delayMs: 3000, match: { method: 'GET' } });
        await go();
        await waitForTitle(title);
        shown.push([how, await atTop()]);
        if (how === 'the sidebar') await shoot('aql-explorer-after-scrolled-view');
        suite.server.setBehaviour({});
      }
      assert.deepEqual(
        shown,
        cases.map(({ how }) => [how, true]),
      );
      // What the user came for is in view: the AQL Explorer's editor and its button.
      await suite.page.open('Main Menu', 'AQL Explorer');
      assert.ok(await suite.page.topInWindow('main textarea', 40), 'the query editor');
      assert.ok(await suite.page.inWindow('Run Query', true), '"Run Query"');
    },
  );

  it(
    "shows each reply's status and ten lines under a folded diagnostics block",
    { timeout: 180_000 },
    async () => {
      const cases: {
        view: [string, string];
        fill: () => Promise<void>;
        button: string;
        /** What the user needs next from the reply. */
        needed: string;
        /** The form's action that stays in view above the reply. */
        action: string;
        shot: string;
      }[] = [
        {
          view: ['EHR', 'Get EHR by id'],
          fill: () => suite.page.type('EHR Id', ALICE.ehrId),
          button: 'Submit',
          needed: ALICE.ehrId,
          action: 'Get EHR_STATUS',
          shot: 'get-ehr-by-id',
        },
        {
          view: ['EHR_STATUS', 'Get EHR_STATUS at time'],
          fill: () => suite.page.type('EHR Id', ALICE.ehrId),
          button: 'Submit',
          needed: seedVersionUid(ALICE.statusUid, 2),
          action: 'Submit',
          shot: 'get-ehr-status',
        },
        {
          view: ['EHR_STATUS', 'Update EHR_STATUS'],
          fill: async () => {
            await suite.page.type('EHR Id', ALICE.ehrId);
            await suite.page.type('EHR_STATUS Uid', seedVersionUid(ALICE.statusUid, 2));
            await suite.page.fillEditor(NEW_EHR_STATUS);
          },
          button: 'Update',
          needed: seedVersionUid(ALICE.statusUid, 3),
          action: 'Update',
          shot: 'update-ehr-status',
        },
        {
          view: ['EHR', 'Create EHR'],
          fill: async () => undefined,
          button: 'Create',
          needed: '"ehr_id"',
          action: 'Create',
          shot: 'create-ehr',
        },
      ];
      const seen: Record<string, Record<string, boolean | number>> = {};
      for (const { view, fill, button, needed, action, shot } of cases) {
        await suite.page.open(...view);
        await fill();
        assert.match(await submit(button), /^20[01]$/, view[1]);
        await suite.page.pause(300);
        const line = await suite.page.replyLineOf(needed);
        seen[view[1]] = {
          status: await suite.page.topInWindow('[data-testid=status-pill]', 30),
          tenLines: await suite.page.replyLineInWindow(10),
          neededOnLine: line,
          neededShows: line > 0 && (await suite.page.replyLineInWindow(line)),
          actionShows: await suite.page.inWindow(action, true),
        };
        await shoot(shot);
      }
      for (const { view, needed } of cases) {
        const { neededOnLine, ...rest } = seen[view[1]] ?? {};
        assert.ok(Number(neededOnLine) <= 10, `${view[1]}: ${needed} within the first ten lines`);
        assert.deepEqual(
          rest,
          { status: true, tenLines: true, neededShows: true, actionShows: true },
          view[1],
        );
      }

      // The folded block opens with one click and shows its record.
      await suite.page.clickText(
        '[data-testid=request-diagnostics] button',
        'Request Diagnostics',
        false,
      );
      await suite.page.waitForText('Requested At');
      assert.ok(await suite.page.inWindow('Requested At', true), 'the opened block shows its rows');
      await shoot('diagnostics-opened');
    },
  );

  it("shows a query's status and eight rows of its table", { timeout: 90_000 }, async () => {
    const rows = Array.from({ length: 20 }, (_, i) => [`ehr-${i}`, i]);
    suite.server.setBehaviour({
      respond: {
        status: 200,
        body: JSON.stringify({
          q: 'SELECT e/ehr_id/value AS id',
          columns: [{ name: 'id' }, { name: 'n' }],
          rows,
        }),
        headers: { 'Content-Type': 'application/json' },
      },
      match: { method: 'POST', path: '/query/aql' },
    });
    try {
      await suite.page.open('Main Menu', 'AQL Explorer');
      await suite.page.fillEditor('SELECT e/ehr_id/value AS id FROM EHR e');
      assert.equal(await submit('Run Query'), '200');
      await suite.page.pause(300);
      assert.deepEqual(
        {
          status: await suite.page.topInWindow('[data-testid=status-pill]', 30),
          eighthRow: await suite.page.elementInWindow('tr[data-row-index="7"] td'),
        },
        { status: true, eighthRow: true },
      );
      await shoot('aql-rows');
    } finally {
      suite.server.setBehaviour({});
    }
  });

  it('says so when a reply has no body', { timeout: 90_000 }, async () => {
    // A stored query's PUT is answered 200 without a body.
    await suite.page.open('Stored Query', 'Store a query');
    await suite.page.type('Qualified Query Name', 'org.vintrel::no_body');
    await suite.page.fillEditor('SELECT e/ehr_id/value FROM EHR e');
    assert.equal(await submit('Store'), '200');
    assert.ok(await suite.page.inWindow('The reply had no body.', true), 'after 200');
    assert.ok(
      !(await suite.page.inWindow('No response yet.')),
      'no "No response yet." beside a status',
    );

    suite.server.setBehaviour({ respond: { status: 204 }, match: { path: EHR_PATH } });
    await suite.page.open('EHR', 'Get EHR by id');
    await suite.page.type('EHR Id', ALICE.ehrId);
    assert.equal(await submit('Submit'), '204');
    assert.ok(await suite.page.inWindow('The reply had no body.', true), 'after 204');
    await shoot('reply-204');
    suite.server.setBehaviour({});
  });

  it(
    'shows a replay’s status and first lines, with its entry selected in the list',
    { timeout: 120_000 },
    async () => {
      for (let i = 0; i < 4; i++) await scrolledLookup();
      await suite.page.open('Main Menu', 'Request History');
      const before = await historyCount();
      const from = suite.server.requests.length;
      await suite.page.clickButton('Replay');
      assert.equal(await suite.statusAfter(from), '200');
      await suite.page.waitUntil(
        'return document.querySelector("main section header span")?.textContent !== arguments[0]',
        [before],
      );
      await suite.page.pause(300);
      assert.deepEqual(
        {
          status: await suite.page.topInWindow('[data-testid=status-pill]', 30),
          firstLines:
            (await suite.page.replyLineInWindow(1)) && (await suite.page.replyLineInWindow(3)),
          selected: await selectedEntry(),
        },
        { status: true, firstLines: true, selected: { index: 0, status: '200', shown: true } },
      );
      await shoot('history-replay');
    },
  );

  it(
    'folds the block only where the card is short: whole at a wide window, folded beside the form',
    { timeout: 120_000 },
    async () => {
      const sidebar = async (label: string) =>
        suite.session.click(await suite.session.findElement(`button[aria-label="${label}"]`));
      const lookup = async (beforeSubmit?: () => Promise<void>) => {
        await suite.page.open('EHR', 'Get EHR by id');
        await beforeSubmit?.();
        await suite.page.type('EHR Id', ALICE.ehrId);
        assert.equal(await submit('Submit'), '200');
        await suite.page.pause(300);
      };
      const folded = () =>
        suite.session.executeScript<boolean>(
          'return !!document.querySelector("[data-testid=request-diagnostics] button[aria-expanded=false]")',
        );
      await suite.page.resizeWindow(1600, 1000);
      try {
        await lookup();
        assert.equal(await folded(), false, 'whole at 1600×1000');
        assert.ok(await suite.page.inWindow('Requested At', true), 'its rows show');
        assert.ok(await suite.page.replyLineInWindow(10), 'ten lines under it');
        await shoot('get-ehr-by-id-wide');
      } finally {
        await suite.page.resizeWindow(1000, 600);
      }
      try {
        await lookup(() => sidebar('Collapse sidebar'));
        assert.equal(await folded(), true, 'folded at 1000×600 with the form beside the result');
        assert.ok(await suite.page.replyLineInWindow(10), 'ten lines under it');
        assert.ok(await suite.page.inWindow('Submit', true), 'the form beside it');
        await shoot('get-ehr-by-id-sidebar-collapsed');
      } finally {
        await sidebar('Expand sidebar');
      }
    },
  );

  it(
    'shows a failure without a reply with its hint, in the view and after a replay',
    { timeout: 120_000 },
    async () => {
      await activateConnection('Closed port', `http://127.0.0.1:${await closedPort()}`);
      await suite.page.open('EHR', 'Get EHR by id');
      await suite.page.type('EHR Id', ALICE.ehrId);
      await suite.page.clickButton('Submit');
      await suite.page.waitForText(REFUSED_HINT);
      await suite.page.pause(300);
      // The failure text holds its URL whole: it wraps inside the form's card.
      const overflow = await suite.session.executeScript<number>(
        `const line = document.querySelector('form p.text-red-600');
         const range = document.createRange();
         range.selectNodeContents(line);
         return range.getBoundingClientRect().right - line.closest('.rounded-xl').getBoundingClientRect().right;`,
      );
      const inView = {
        wrapsInItsCard: overflow <= 0,
        failure: await suite.page.inWindow('Connection refused'),
        hint: await suite.page.inWindow(REFUSED_HINT),
      };
      await shoot('closed-port-lookup');

      await suite.page.open('Main Menu', 'Request History');
      await suite.page.clickButton('Replay');
      await suite.page.waitUntil(
        'return document.querySelector("main ul li button span.font-semibold")?.textContent === "Error"',
      );
      await suite.page.pause(300);
      const replayed = {
        selected: await selectedEntry(),
        failure: await suite.page.inWindow('Connection refused'),
        hint: await suite.page.inWindow(REFUSED_HINT),
      };
      assert.deepEqual(
        { inView, replayed },
        {
          inView: { wrapsInItsCard: true, failure: true, hint: true },
          replayed: {
            selected: { index: 0, status: 'Error', shown: true },
            failure: true,
            hint: true,
          },
        },
      );
      await shoot('history-replay-failed');
    },
  );
});
