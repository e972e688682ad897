// The program at the window it opens with (1000 x 600, the sidebar open), where each view's form
// stands above its result: what a new user sees of Settings, of the document editors, of a long
// table and of the AQL Explorer's parameters. Clicks and drags go through the X server, so nothing
// is scrolled into view for them. Run: node --import tsx --test tests/e2e/defaultWindow.e2e.ts
// (after building; VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { flowSuite } from './flowSuite.ts';
import { InView } from './inView.ts';

// A screen larger than the window, so the window can also be made wide.
const suite = flowSuite({
  name: 'default-window',
  launch: { screen: { width: 1920, height: 1080 } },
});
const { shoot } = suite;
const view = () => new InView(suite.session);

/** Marks the first element of the selector whose text is exactly the text; answers a selector. */
const marked = (selector: string, text: string) => suite.page.locate(selector, text);

describe('Settings at the default window', () => {
  it('opens at 1000 x 600', async () => {
    assert.deepEqual(
      await suite.session.executeScript('return [innerWidth, innerHeight]'),
      [1000, 600],
    );
  });

  it(
    'shows a new connection\'s first fields after "Add connection", and the note and buttons after "Save Connection"',
    { timeout: 60_000 },
    async () => {
      const { server, page } = suite;
      await page.open('Main Menu', 'Settings');
      await view().click(await marked('button', 'Add connection'));
      await page.waitForText('New connection');
      for (const label of ['Name', 'CDR URL']) {
        assert.ok(await view().part(await page.fieldCss(label)), `${label} shows`);
      }
      await shoot('settings-added');

      await page.type('Name', 'Local test CDR');
      await page.type('CDR URL', server.url);
      await page.type('Username', server.username);
      await page.type('Password', server.password);
      // Scrolled down only until the button shows, as far as a user scrolls to reach it.
      const save = await marked('button', 'Save Connection');
      await suite.session.executeScript(
        'document.querySelector(arguments[0]).scrollIntoView({ block: "end" })',
        [save],
      );
      await view().click(save);
      await page.waitUntil(
        'return document.querySelector("footer")?.innerText.includes(arguments[0])',
        ['Connected CDR : Local test CDR'],
      );
      await page.waitForText('Saved');
      assert.ok(await page.inWindow('Saved', true), 'the note shows');
      for (const button of ['Save Connection', 'Set as Active', 'Delete']) {
        const css = await suite.session.executeScript<string | null>(
          `const b = [...document.querySelectorAll('main button')].find((e) => e.textContent.trim() === arguments[0]);
           if (!b) return null;
           b.setAttribute('data-e2e-action', arguments[0]);
           return '[data-e2e-action="' + arguments[0] + '"]';`,
          [button],
        );
        // "Set as Active" is not offered for the active connection.
        if (css) assert.ok(await view().part(css), `${button} shows`);
      }
      await shoot('settings-saved');
    },
  );
});

describe('document views at the default window', () => {
  // Each view's editor (the code editor under its tab row, or the upload's plain text area) and
  // whether a tab row stands above it.
  const cases: [group: string, item: string, editor: string, tabs: boolean][] = [
    ['EHR', 'Create EHR', 'main textarea[placeholder^="Paste an EHR_STATUS"]', true],
    ['EHR', 'Create EHR with id', 'main textarea[placeholder^="Paste an EHR_STATUS"]', true],
    [
      'EHR_STATUS',
      'Update EHR_STATUS',
      'main textarea[placeholder^="Paste the new EHR_STATUS"]',
      true,
    ],
    [
      'COMPOSITION',
      'Create composition',
      'main textarea[placeholder^="Paste the composition"]',
      true,
    ],
    ['COMPOSITION', 'Update composition', 'main textarea[placeholder^="Paste the updated"]', true],
    ['ADL 1.4 TEMPLATE', 'Upload a template', 'main textarea[placeholder^="Paste ADL 1.4"]', false],
    ['Stored Query', 'Store a query', 'main textarea[placeholder^="Paste the AQL query"]', true],
    [
      'Stored Query',
      'Store a query version',
      'main textarea[placeholder^="Paste the AQL query"]',
      true,
    ],
  ];
  for (const [group, item, editor, tabs] of cases) {
    it(
      `${item} opens with its editor's first lines in the window`,
      { timeout: 30_000 },
      async () => {
        await suite.page.open(group, item);
        await suite.session.waitForElement(editor);
        assert.equal(
          await suite.session.executeScript('return document.querySelector("main").scrollTop'),
          0,
          'the view opens at its top',
        );
        if (tabs) assert.ok(await view().part('main [role=tablist]'), 'the tab row shows');
        assert.ok(await view().firstLines(editor, 3), "the editor's first three lines show");
        await shoot(`open-${item.toLowerCase().replaceAll(' ', '-')}`);
      },
    );
  }
});

describe('a long table at the default window', () => {
  // Where the table's box shows once brought into the window, and how far it is scrolled.
  const TABLE_BOX = `
    const box = document.querySelector('[data-testid=data-table-scroll]');
    box.scrollIntoView({ block: 'nearest' });
    const { left, top, width, height } = box.getBoundingClientRect();
    return [left + width / 3, top + height / 2];`;
  const TABLE_SCROLL = `
    const box = document.querySelector('[data-testid=data-table-scroll]');
    return box.scrollTop + ':' + box.scrollHeight;`;
  // Marks the last row where it is drawn and answers its box.
  const LAST_ROW = `
    const last = document.querySelector('[data-testid=data-table-scroll] tr[data-row-index="' + (arguments[0] - 1) + '"]');
    if (!last) return null;
    last.setAttribute('data-e2e-last-row', '');
    const row = last.getBoundingClientRect();
    return [row.left, row.top, row.bottom];`;

  /** Turns the wheel over the table until it scrolls no further; answers the last row's box. */
  async function wheelToLastRow(count: number): Promise<[number, number, number]> {
    const [x, y] = await suite.session.executeScript<[number, number]>(TABLE_BOX);
    let before = '';
    for (let turn = 0; turn < 40; turn++) {
      await view().wheelDown(x, y, 10);
      await suite.page.pause(150);
      const now = await suite.session.executeScript<string>(TABLE_SCROLL);
      if (now === before) break;
      before = now;
    }
    const row = await suite.session.executeScript<[number, number, number] | null>(LAST_ROW, [
      count,
    ]);
    assert.ok(row, 'the last row is drawn');
    return row;
  }

  // What the pointer meets along the last row's foot: cells of that row, not the box's scroll bar.
  const FOOT_OF_LAST_ROW = `
    const row = document.querySelector('[data-e2e-last-row]');
    const box = document.querySelector('[data-testid=data-table-scroll]').getBoundingClientRect();
    const { top, bottom } = row.getBoundingClientRect();
    // Away from the box's right edge, where its own upright scroll bar is drawn.
    const xs = [box.left + 40, box.left + (box.width - 40) / 2, box.right - 40];
    return top >= box.top && bottom <= box.bottom &&
      xs.every((x) => row.contains(document.elementFromPoint(x, bottom - 1)));`;

  const cases: [group: string, item: string, seed: () => number][] = [
    [
      'EHR',
      'Query EHR',
      () => {
        for (let i = 0; i < 40; i++) suite.server.store.createEhr();
        return suite.server.store.ehrs.size;
      },
    ],
    [
      'Stored Query',
      'List stored queries',
      () => {
        for (let i = 0; i < 40; i++) {
          suite.server.store.storeQuery(`org.example::query_${i}`, '1.0.0', 'SELECT 1');
        }
        return suite.server.store.storedQueries.length;
      },
    ],
  ];
  for (const [group, item, seed] of cases) {
    it(
      `${item}: the last row clears the scroll bar and opens its menu`,
      { timeout: 60_000 },
      async () => {
        const count = seed();
        await suite.page.open(group, item);
        await suite.page.waitUntil(
          'return document.querySelectorAll("[data-testid=data-table-scroll] tr[data-row-index]").length > 0',
        );
        const [left, , bottom] = await wheelToLastRow(count);
        assert.ok(await suite.session.executeScript(FOOT_OF_LAST_ROW), 'the whole last row shows');
        await view().clickAt(left + 40, bottom - 3, 3);
        await suite.session.waitForElement('[role=menu]', 5_000);
        await shoot(`${item.toLowerCase().replaceAll(' ', '-')}-last-row`);
        await suite.session.executeScript(
          'document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))',
        );
      },
    );
  }
});

describe('the AQL Explorer at the default window', () => {
  const EDITOR = 'textarea[placeholder^="Enter an AQL query"]';
  const HANDLE = '[data-testid=parameter-panel-handle]';

  /** The widths of the editor's row, the editor and the parameter panel as drawn. */
  const widths = () =>
    suite.session.executeScript<{
      row: number;
      editor: number;
      panel: number;
      handle: [number, number];
    }>(
      `const panel = document.querySelector('[data-testid=parameter-panel]');
       const row = panel.parentElement;
       const width = (e) => e.getBoundingClientRect().width;
       const handle = document.querySelector(arguments[0]).getBoundingClientRect();
       return { row: width(row), editor: width(row.firstElementChild), panel: width(panel),
         handle: [Math.round(handle.left + handle.width / 2), Math.round(handle.top + handle.height / 2)] };`,
      [HANDLE],
    );

  /** The editor keeps half of its row at least, and the panel has what is left beside it. */
  async function editorKeepsHalf(): Promise<number> {
    const { row, editor, panel } = await widths();
    assert.ok(editor >= row / 2 - 0.5, `the editor (${editor}) keeps half of its row (${row})`);
    return panel;
  }

  async function resize(width: number, height: number): Promise<void> {
    await suite.page.resizeWindow(width, height);
    await suite.page.pause(200);
  }

  /** The panel's width once it holds still (read at most 20 times, 100 ms apart). */
  async function settledPanel(): Promise<number> {
    let last = (await widths()).panel;
    for (let read = 0; read < 20; read++) {
      await suite.page.pause(100);
      const now = (await widths()).panel;
      if (now === last) break;
      last = now;
    }
    return last;
  }

  /** Drags the panel's border, from where it stands once the layout holds still, to `x`. */
  async function dragBorderTo(x: (handleX: number) => number): Promise<number> {
    await settledPanel();
    const { handle } = await widths();
    await view().drag(handle, [x(handle[0]), handle[1]]);
    return settledPanel();
  }

  it(
    'keeps half of the row for the editor, and the panel its own width where the row is wide',
    { timeout: 90_000 },
    async () => {
      await suite.page.open('Main Menu', 'AQL Explorer');
      await suite.session.executeScript(
        `const area = document.querySelector(arguments[0]);
         Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, arguments[1]);
         area.dispatchEvent(new Event('input', { bubbles: true }));`,
        [EDITOR, 'SELECT e/ehr_id/value FROM EHR e WHERE e/ehr_id/value = $ehrId'],
      );
      await suite.session.waitForElement('[data-testid=parameter-panel]');
      const narrow = await editorKeepsHalf();
      assert.ok(narrow < 288, `the panel (${narrow}) yields to the editor`);
      assert.ok(await view().part('[data-testid=parameter-panel]'), 'the panel shows');
      await shoot('aql-parameters');

      try {
        await resize(1920, 1080);
        assert.equal(await settledPanel(), 288, 'its own width comes back in a wide row');
        assert.equal(await dragBorderTo(() => 0), 640, 'a drag to the left stops at 640');

        await resize(1000, 600);
        const clamped = await editorKeepsHalf();
        assert.ok(clamped < 640, `the panel (${clamped}) yields to the editor again`);
        // A drag starts from the width shown, so the border follows the pointer at once.
        assert.equal(
          await dragBorderTo((handleX) => handleX + 30),
          clamped - 30,
          'the border follows the pointer',
        );
        await editorKeepsHalf();

        await resize(1920, 1080);
        assert.equal(await settledPanel(), clamped - 30, 'the width dragged to holds');
        assert.equal(await dragBorderTo(() => 1900), 200, 'a drag to the right stops at 200');
      } finally {
        await resize(1000, 600);
      }
    },
  );
});
