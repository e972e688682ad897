// Copying from the code viewer in the real engine: a selection is copied with Ctrl+C as the
// window receives it, and the clipboard is read back from X. A line over 1,000 characters is
// drawn as several rows; neither the rows nor the copy may change its characters.
// Run: node --import tsx --test tests/e2e/viewerCopy.e2e.ts (after building).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { connectInSettings, flowSuite } from './flowSuite.ts';
import { programWindows } from './launch.ts';

const TEMPLATE_ID = 'viewer-copy';
const letters = (from: number, count: number) =>
  Array.from({ length: count }, (_, at) => String.fromCharCode(97 + ((from + at) % 26))).join('');
// 2,500 characters: an emoji across column 1,000, an accent's mark at column 2,000.
const LONG = `${letters(0, 999)}\u{1F600}${letters(1001, 998)}e\u0301${letters(2001, 499)}`;
const PLAIN = letters(0, 2500);
const LINES = ['first line', LONG, PLAIN, 'last line'];
const BODY = LINES.join('\n');
// The long line's rows: each cut moved back to the start of the character it would split.
const ROWS = [LONG.slice(0, 999), LONG.slice(999, 1999), LONG.slice(1999)];

/** The position in the body of a column of a line. */
const at = (line: number, column: number) =>
  LINES.slice(0, line).reduce((sum, text) => sum + text.length + 1, 0) + column;

// Selects from one (line, column) to another over the drawn rows' text nodes.
const SELECT = `
  const [from, to] = arguments;
  const scroller = document.querySelector('[data-testid=code-viewer-scroll]');
  const point = ([line, column]) => {
    let left = column;
    for (const row of scroller.querySelectorAll('[data-line-index="' + line + '"]')) {
      const walker = document.createTreeWalker(row.querySelector('.whitespace-pre'), NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (left <= node.data.length) return [node, left];
        left -= node.data.length;
      }
    }
    throw new Error('column ' + column + ' of line ' + line + ' is not drawn');
  };
  const range = document.createRange();
  range.setStart(...point(from));
  range.setEnd(...point(to));
  const selection = getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
  return selection.toString().length > 0;
`;

const suite = flowSuite({ name: 'viewer-copy', ready: connectInSettings });

async function pressCtrlC(): Promise<void> {
  const [window] = await programWindows(suite.session);
  assert.ok(window, 'the program has a window');
  await suite.session.x11('xdotool', ['windowfocus', '--sync', window]);
  await suite.session.x11('xdotool', ['key', '--clearmodifiers', 'ctrl+c']);
}

async function clipboardOnceChangedFrom(before: string): Promise<string> {
  let text = before;
  for (let attempt = 0; attempt < 50 && text === before; attempt++) {
    await suite.page.pause(100);
    text = await suite.session.x11('xclip', ['-o', '-selection', 'clipboard']).catch(() => before);
  }
  return text;
}

describe('copying from the code viewer', () => {
  it('draws a long line in rows that cut no character', async () => {
    suite.server.setBehaviour({
      respond: {
        status: 200,
        body: BODY,
        headers: { 'content-type': 'text/plain; charset=utf-8' },
      },
      match: { path: `/definition/template/adl1.4/${TEMPLATE_ID}` },
    });
    await suite.page.open('ADL 1.4 TEMPLATE', 'Get template');
    await suite.page.type('Template Id', TEMPLATE_ID);
    assert.equal(await suite.submit('Submit'), '200');
    await suite.page.viewerText();
    const rows = await suite.session.executeScript<string[]>(
      'return [...document.querySelectorAll("[data-line-index=\'1\'] .whitespace-pre")].map((code) => code.textContent)',
    );
    assert.deepEqual(rows, ROWS);
    await suite.shoot('rows');
  });

  const cases: Array<[string, [number, number], [number, number]]> = [
    ['across a row boundary', [2, 990], [2, 1010]],
    ['across the first row boundary, the emoji whole', [1, 989], [1, 1011]],
    ['across the second row boundary, the accent with its mark', [1, 1990], [1, 2010]],
    ['across a real line end', [0, 6], [1, 5]],
    ['across two row boundaries and the next line end', [1, 995], [2, 4]],
  ];
  for (const [name, from, to] of cases) {
    it(`copies exactly the characters selected ${name}`, async () => {
      const expected = BODY.slice(at(...from), at(...to));
      const before = '(nothing copied yet)';
      await suite.session.invoke('plugin:clipboard-manager|write_text', { text: before });
      assert.ok(await suite.session.executeScript<boolean>(SELECT, [from, to]), 'a selection');
      await pressCtrlC();
      assert.equal(await clipboardOnceChangedFrom(before), expected);
    });
  }
});
