// The program at the window it opens with (1000 x 600, the sidebar open), where each view's form
// stands above its result: what a new user sees of Settings, of the document editors, of a long
// table, of the AQL Explorer's parameters and of a request that gets no reply. Clicks and drags
// go through the X server, so nothing is scrolled into view for them.
// Run: node --import tsx --test tests/e2e/defaultWindow.e2e.ts (after building;
// VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { SEED_COMPOSITIONS } from '../cdr/seed.ts';
import { freePort } from '../tools/processes.ts';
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

/** A Settings list entry by the connection's name (its URL follows the name in the entry). */
const connectionEntry = (name: string) =>
  suite.page.locate('main button[aria-pressed]', name, false);

/** Makes a listed connection the active one. */
async function activate(name: string): Promise<void> {
  await suite.page.open('Main Menu', 'Settings');
  await suite.session.click(await suite.session.findElement(await connectionEntry(name)));
  await suite.page.clickButton('Set as Active');
  await suite.page.waitForActiveConnection(name);
}

async function sidebar(label: 'Collapse sidebar' | 'Expand sidebar'): Promise<void> {
  await suite.session.click(await suite.session.findElement(`button[aria-label="${label}"]`));
  await suite.page.pause(300);
}

// A connection whose port nothing listens on: every request to it fails without a reply.
const CLOSED_PORT = 'Closed port';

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

  it(
    'shows a chosen connection\'s first fields and "Set as Active" after a click in the list',
    { timeout: 60_000 },
    async () => {
      const { page } = suite;
      await page.addConnection(CLOSED_PORT, `http://127.0.0.1:${await freePort()}`);
      await page.addConnection('Spare CDR', 'http://127.0.0.1:9');
      // Opened anew, at its top: three connections above the editor of the active one.
      await page.open('Main Menu', 'Dashboard');
      await page.open('Main Menu', 'Settings');
      await view().click(await connectionEntry(CLOSED_PORT));
      await page.waitUntil('return document.querySelector(arguments[0]).value === arguments[1]', [
        await page.fieldCss('Name'),
        CLOSED_PORT,
      ]);
      await page.pause(300);
      const shown: Record<string, boolean> = {};
      for (const label of ['Name', 'CDR URL']) {
        shown[label] = await view().part(await page.fieldCss(label));
      }
      shown['Set as Active'] = await view().part(await marked('main button', 'Set as Active'));
      assert.deepEqual(shown, { Name: true, 'CDR URL': true, 'Set as Active': true });
      await shoot('settings-chosen');
    },
  );
});

describe('document views at the default window', () => {
  // Each view's editor (the code editor under its tab row, or the upload's plain text area),
  // whether a tab row stands above it, how many of its first lines show at open, and its main
  // button. Update composition's form, two fields to a row, leaves its editor no line: its tab
  // row shows.
  const cases: {
    group: string;
    item: string;
    editor: string;
    tabs: boolean;
    lines: number;
    button: string;
  }[] = [
    {
      group: 'EHR',
      item: 'Create EHR',
      editor: 'main textarea[placeholder^="Paste an EHR_STATUS"]',
      tabs: true,
      lines: 3,
      button: 'Create',
    },
    {
      group: 'EHR',
      item: 'Create EHR with id',
      editor: 'main textarea[placeholder^="Paste an EHR_STATUS"]',
      tabs: true,
      lines: 3,
      button: 'Create',
    },
    {
      group: 'EHR_STATUS',
      item: 'Update EHR_STATUS',
      editor: 'main textarea[placeholder^="Paste the new EHR_STATUS"]',
      tabs: true,
      lines: 3,
      button: 'Update',
    },
    {
      group: 'COMPOSITION',
      item: 'Create composition',
      editor: 'main textarea[placeholder^="Paste the composition"]',
      tabs: true,
      lines: 3,
      button: 'Create',
    },
    {
      group: 'COMPOSITION',
      item: 'Update composition',
      editor: 'main textarea[placeholder^="Paste the updated"]',
      tabs: true,
      lines: 0,
      button: 'Update',
    },
    {
      group: 'ADL 1.4 TEMPLATE',
      item: 'Upload a template',
      editor: 'main textarea[placeholder^="Paste ADL 1.4"]',
      tabs: false,
      lines: 3,
      button: 'Upload',
    },
    {
      group: 'Stored Query',
      item: 'Store a query',
      editor: 'main textarea[placeholder^="Paste the AQL query"]',
      tabs: true,
      lines: 3,
      button: 'Store',
    },
    {
      group: 'Stored Query',
      item: 'Store a query version',
      editor: 'main textarea[placeholder^="Paste the AQL query"]',
      tabs: true,
      lines: 3,
      button: 'Store',
    },
  ];
  const shotName = (item: string) => item.toLowerCase().replaceAll(' ', '-');

  for (const { group, item, editor, tabs, lines } of cases) {
    it(
      `${item} opens with its editor${lines > 0 ? "'s first lines" : "'s tab row"} in the window`,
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
        if (lines > 0) {
          assert.ok(await view().firstLines(editor, lines), "the editor's first lines show");
        }
        await shoot(`open-${shotName(item)}`);
      },
    );
  }

  for (const { group, item, editor, button } of cases) {
    it(
      `${item} opens with "${button}" in the window, the sidebar open or collapsed`,
      { timeout: 30_000 },
      async () => {
        await suite.page.open(group, item);
        await suite.session.waitForElement(editor);
        const submit = await marked('main form button[type=submit]', button);
        const shown = { open: await view().part(submit), collapsed: false };
        await sidebar('Collapse sidebar');
        try {
          shown.collapsed = await view().part(submit);
          await shoot(`collapsed-${shotName(item)}`);
        } finally {
          await sidebar('Expand sidebar');
        }
        assert.deepEqual(shown, { open: true, collapsed: true });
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

describe('a request without a reply at the default window', () => {
  const ERROR_LINE = 'main form p.text-red-600';
  before(() => activate(CLOSED_PORT), { timeout: 30_000 });

  it(
    'Update composition: id fields two to a row, and a failed "Load current" says so under its row, the ids still in view',
    { timeout: 60_000 },
    async () => {
      const { page } = suite;
      await page.open('COMPOSITION', 'Update composition');
      // The id fields narrower than two fields to a row of the form leave (none), by width.
      const narrow = await suite.session.executeScript<Record<string, number>>(
        `const [labels] = arguments;
         const form = document.querySelector('main form');
         const style = getComputedStyle(form);
         const inner = form.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
         const half = (inner - (parseFloat(style.columnGap) || 0)) / 2;
         const short = {};
         for (const label of form.querySelectorAll('label')) {
           const caption = label.textContent.trim();
           const name = labels.find((l) => caption.startsWith(l));
           const width = label.control?.getBoundingClientRect().width ?? 0;
           if (name && width < half - 1) short[name] = Math.round(width);
         }
         return short;`,
        [['EHR Id', 'Composition Uid', 'Preceding version uid', 'Template Id']],
      );

      const composition = SEED_COMPOSITIONS.aliceBloodPressure;
      await page.type('EHR Id', composition.ehrId);
      await page.type('Composition Uid', composition.uid);
      await suite.session.executeScript('document.querySelector("main").scrollTop = 0');
      const load = await marked('main button', 'Load current');
      await view().click(load);
      await page.waitUntil('return !!document.querySelector(arguments[0])', [ERROR_LINE]);
      await page.pause(300);
      // The failure takes the form's whole width in a line of its own under the button's row.
      const line = await suite.session.executeScript<{ across: boolean; under: boolean }>(
        `const [lineCss, loadCss] = arguments;
         const line = document.querySelector(lineCss).getBoundingClientRect();
         const form = document.querySelector('main form');
         const style = getComputedStyle(form);
         const inner = form.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
         const button = document.querySelector(loadCss).getBoundingClientRect();
         return { across: line.width >= inner - 1, under: line.top >= button.bottom };`,
        [ERROR_LINE, load],
      );
      const shown = {
        'EHR Id': await view().part(await page.fieldCss('EHR Id')),
        'Composition Uid': await view().part(await page.fieldCss('Composition Uid')),
        'Load current': await view().part(load),
      };
      await shoot('update-composition-failed-load');
      assert.deepEqual(
        { narrow, line, shown },
        {
          narrow: {},
          line: { across: true, under: true },
          shown: { 'EHR Id': true, 'Composition Uid': true, 'Load current': true },
        },
      );
    },
  );

  it('AQL Explorer: a failed run shows its error line', { timeout: 60_000 }, async () => {
    const { page } = suite;
    await page.open('Main Menu', 'AQL Explorer');
    await view().click(await marked('main form button[type=submit]', 'Run Query'));
    await page.waitUntil('return !!document.querySelector(arguments[0])', [ERROR_LINE]);
    // The reveal after the run has been drawn.
    await page.pause(500);
    assert.ok(await view().part(ERROR_LINE), 'the error line shows');
    await shoot('aql-failed-run');
  });
});

describe('text fields beside their buttons, at the default window and a wide one', () => {
  // 36 characters.
  const EHR_ID = '7d44b88c-4199-4bad-97dc-d78268e01398';
  const DARK_SWITCH = 'button[role="switch"][aria-label="Dark Mode"]';

  // Fills every empty text field of the view's form with the id, as typing would (the caret at
  // its end), and answers for each field: its text box ends before the left edge of its first
  // button, the whole text shows without scrolling, and the field lies within the form.
  const FIELDS = `
    const [text] = arguments;
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    const form = document.querySelector('main form');
    const inputs = [...form.querySelectorAll('label input')].filter((i) => i.type !== 'datetime-local');
    for (const input of inputs.filter((i) => i.value === '')) {
      setValue.call(input, text);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    }
    const box = form.getBoundingClientRect();
    const fields = {};
    for (const input of inputs) {
      const caption = input.closest('label').firstChild.textContent.trim();
      const style = getComputedStyle(input);
      const r = input.getBoundingClientRect();
      const textEnd = r.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight);
      const buttons = [...input.parentElement.querySelectorAll('button')];
      const firstButton = Math.min(...buttons.map((b) => b.getBoundingClientRect().left));
      fields[caption] = {
        clearOfButton: buttons.length > 0 && textEnd <= firstButton,
        whole: input.scrollWidth <= input.clientWidth,
        inForm: r.left >= box.left && r.right <= box.right,
      };
    }
    return fields;`;

  type Field = { clearOfButton: boolean; whole: boolean; inForm: boolean };

  // The view's text fields, each marked: its caption, a selector, and whether it is empty.
  const TEXT_FIELDS = `
    const inputs = [...document.querySelectorAll('main form label input')]
      .filter((i) => i.type !== 'datetime-local');
    return inputs.map((input, n) => {
      input.setAttribute('data-e2e-field', String(n));
      return {
        caption: input.closest('label').firstChild.textContent.trim(),
        css: '[data-e2e-field="' + n + '"]',
        empty: input.value === '',
      };
    });`;
  // The field's text, and whether its first and its last character are scrolled into its box.
  const TEXT_SHOWN = `
    const input = document.querySelector(arguments[0]);
    return {
      value: input.value,
      start: input.scrollLeft === 0,
      end: input.scrollLeft + input.clientWidth >= input.scrollWidth - 1,
    };`;
  const END_KEY = '\uE010';
  const HOME_KEY = '\uE011';
  type Reading = { wholeText: boolean; endAfterEnd: boolean; startAfterHome: boolean };

  /**
   * Types the id into each empty text field, as a user does, and answers for each field whether
   * it holds the whole id, shows its end with the caret at the end (after typing, or the End
   * key) and its start after the Home key.
   */
  async function typedFields(): Promise<Record<string, Reading>> {
    const { session } = suite;
    const fields =
      await session.executeScript<{ caption: string; css: string; empty: boolean }[]>(TEXT_FIELDS);
    const readings: Record<string, Reading> = {};
    for (const { caption, css, empty } of fields) {
      // A form panel scrolls by itself; the driver does not bring a field out of it.
      await session.executeScript(
        'document.querySelector(arguments[0]).scrollIntoView({ block: "center" })',
        [css],
      );
      const input = await session.findElement(css);
      await session.sendKeys(input, empty ? EHR_ID : END_KEY);
      const atEnd = await session.executeScript<{ value: string; end: boolean }>(TEXT_SHOWN, [css]);
      await session.sendKeys(input, HOME_KEY);
      const atStart = await session.executeScript<{ start: boolean }>(TEXT_SHOWN, [css]);
      readings[caption] = {
        wholeText: !empty || atEnd.value === EHR_ID,
        endAfterEnd: atEnd.end,
        startAfterHome: atStart.start,
      };
    }
    return readings;
  }

  const views: [group: string, item: string][] = [
    ['EHR', 'Create EHR with id'],
    ['EHR_STATUS', 'Update EHR_STATUS'],
    ['COMPOSITION', 'Create composition'],
    ['COMPOSITION', 'Update composition'],
    ['Stored Query', 'Store a query'],
    ['Stored Query', 'Store a query version'],
    ['EHR', 'Get EHR by id'],
  ];
  // Where the form has room beside the result, a whole id shows at once; in any window the
  // whole id is in its field and can be read there, with the caret if it scrolls.
  const sizes: [width: number, height: number, whole: boolean][] = [
    [1000, 600, false],
    [1600, 1000, true],
  ];

  async function themed(name: string): Promise<void> {
    await suite.page.pause(300);
    await shoot(`fields-${name}-light`);
    await suite.session.executeScript('document.querySelector(arguments[0]).click()', [
      DARK_SWITCH,
    ]);
    try {
      await suite.page.pause(300);
      await shoot(`fields-${name}-dark`);
    } finally {
      await suite.session.executeScript('document.querySelector(arguments[0]).click()', [
        DARK_SWITCH,
      ]);
    }
  }

  for (const [width, height, whole] of sizes) {
    for (const [group, item] of views) {
      it(
        `${item} at ${width} x ${height}: no text under a button, ${whole ? 'a whole id shows' : 'the whole id can be read'} in each field`,
        { timeout: 60_000 },
        async () => {
          await suite.page.resizeWindow(width, height);
          try {
            await suite.page.open(group, item);
            const typed = await typedFields();
            const fields = await suite.session.executeScript<Record<string, Field>>(FIELDS, [
              EHR_ID,
            ]);
            assert.ok(Object.keys(fields).length > 0, 'the form has text fields');
            const seen = Object.fromEntries(
              Object.entries(fields).map(([caption, field]) => [
                caption,
                {
                  clearOfButton: field.clearOfButton,
                  inForm: field.inForm,
                  ...typed[caption],
                  // Whether a narrow field shows the whole id at once is the layout's to choose.
                  ...(whole ? { whole: field.whole } : {}),
                },
              ]),
            );
            const expected = Object.fromEntries(
              Object.keys(fields).map((caption) => [
                caption,
                {
                  clearOfButton: true,
                  inForm: true,
                  wholeText: true,
                  endAfterEnd: true,
                  startAfterHome: true,
                  ...(whole ? { whole: true } : {}),
                },
              ]),
            );
            if (item === 'Update composition') await themed(`update-composition-${width}`);
            assert.deepEqual(seen, expected);
          } finally {
            await suite.page.resizeWindow(1000, 600);
          }
        },
      );
    }

    it(
      `Settings at ${width} x ${height}: no text under a field's buttons`,
      { timeout: 60_000 },
      async () => {
        await suite.page.resizeWindow(width, height);
        try {
          // A new connection's fields, filled in but not saved.
          await suite.page.open('Main Menu', 'Settings');
          await suite.page.clickButton('Add connection');
          await suite.page.waitForText('New connection');
          const fields = await suite.session.executeScript<Record<string, Field>>(FIELDS, ['x']);
          const clear = Object.fromEntries(
            Object.entries(fields).map(([caption, field]) => [caption, field.clearOfButton]),
          );
          await themed(`settings-${width}`);
          assert.deepEqual(clear, Object.fromEntries(Object.keys(clear).map((c) => [c, true])));
          assert.ok('Password' in clear, 'the password field, with its two buttons, is checked');
        } finally {
          await suite.page.resizeWindow(1000, 600);
        }
      },
    );
  }
});
