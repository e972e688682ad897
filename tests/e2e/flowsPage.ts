// Page-level steps for the end-to-end flows: find by visible text or label, type, choose,
// read what the user sees. Every wait is bounded.
import assert from 'node:assert/strict';
import { programWindows, type VintrelSession } from './launch.ts';

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

// Marks the first element matching a selector whose text (blanks collapsed) equals, or holds,
// the given text, and answers a CSS selector for it.
const MARK_BY_TEXT = `
  const [selector, text, exact] = arguments;
  const norm = (s) => (s || '').replace(/\\s+/g, ' ').trim();
  const el = [...document.querySelectorAll(selector)].find((e) =>
    exact ? norm(e.textContent) === text : norm(e.textContent).includes(text));
  if (!el) return null;
  const mark = 'e2e-' + Math.random().toString(36).slice(2);
  el.setAttribute('data-e2e', mark);
  return '[data-e2e="' + mark + '"]';
`;

// The control of the label whose caption starts with the text (a field's note may follow).
const MARK_FIELD = `
  const [text] = arguments;
  const norm = (s) => (s || '').replace(/\\s+/g, ' ').trim();
  for (const label of document.querySelectorAll('label')) {
    // A caption in its own leading span (text fields), else the label's text (date-time fields).
    const lead = label.firstChild;
    const caption = norm(lead?.nodeName === 'SPAN' ? lead.textContent : label.textContent);
    if (caption !== text && !caption.startsWith(text + ' (')) continue;
    const control = label.control;
    if (!control) continue;
    const mark = 'e2e-' + Math.random().toString(36).slice(2);
    control.setAttribute('data-e2e', mark);
    return '[data-e2e="' + mark + '"]';
  }
  return null;
`;

// Whether a text shows inside the window: a text node of the main area holding it (or, exact,
// being it) lies within the window, and what is drawn at its middle and its end is that node's
// own element (not a card over it, not clipped away by a scroll box).
const TEXT_IN_WINDOW = `
  const [text, exact] = arguments;
  const SCROLL_BAR_PX = 30;
  const walker = document.createTreeWalker(document.querySelector('main'), NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const own = node.textContent;
    if (exact ? own.trim() !== text : !own.includes(text)) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    const box = range.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    if (box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth) continue;
    const y = box.top + box.height / 2;
    const drawn = (x) => {
      const hit = document.elementFromPoint(x, y);
      return !!hit && node.parentElement.contains(hit);
    };
    // A long token may start under a sticky gutter, and its last characters stand over the
    // track of an overlay scroll bar, which takes the hit; its middle and its end but for that
    // track must show.
    if (drawn((box.left + box.right) / 2) && drawn(box.right - SCROLL_BAR_PX)) return true;
  }
  return false;
`;

// Whether the element of the selector shows inside the main area, not covered: its box lies in
// the main area, and what is drawn near its left end, at its middle and at its foot, is the
// element itself (not a scroll bar, the footer or a card over it).
const ELEMENT_IN_WINDOW = `
  const [selector] = arguments;
  const element = document.querySelector(selector);
  if (!element) return false;
  const box = element.getBoundingClientRect();
  const main = document.querySelector('main').getBoundingClientRect();
  if (box.height === 0 || box.top < main.top || box.bottom > main.bottom) return false;
  if (box.left < main.left || box.left + 24 > main.right) return false;
  const x = box.left + Math.min(24, box.width / 2);
  return [box.top + box.height / 2, box.bottom - 2].every((y) => {
    const hit = document.elementFromPoint(x, y);
    return !!hit && element.contains(hit);
  });
`;

export class FlowsPage {
  constructor(readonly session: VintrelSession) {}

  /** A CSS selector for the element, waiting until it exists. */
  async locate(selector: string, text: string, exact = true, timeoutMs = 10_000): Promise<string> {
    return this.session.waitFor<string>(MARK_BY_TEXT, timeoutMs, [selector, text, exact]);
  }

  async clickText(selector: string, text: string, exact = true): Promise<void> {
    const css = await this.locate(selector, text, exact);
    await this.session.click(await this.session.findElement(css));
  }

  /** Opens the row menu of the first table row with a cell whose text is exactly `cellText`. */
  async openRowMenu(cellText: string): Promise<void> {
    await this.session.waitFor(
      `const [text] = arguments;
       const rows = document.querySelectorAll('[data-testid=data-table-scroll] tr[data-row-index]');
       const row = [...rows].find((tr) => [...tr.querySelectorAll('td')].some((td) => td.textContent === text));
       if (!row) return false;
       const box = row.getBoundingClientRect();
       row.querySelector('td').dispatchEvent(new MouseEvent('contextmenu', {
         bubbles: true, cancelable: true, button: 2, clientX: box.left + 20, clientY: box.top + 5 }));
       return !!document.querySelector('[role=menu]');`,
      10_000,
      [cellText],
    );
  }

  async clickButton(text: string): Promise<void> {
    await this.clickText('button', text);
  }

  async field(label: string): Promise<string> {
    const css = await this.session.waitFor<string>(MARK_FIELD, 10_000, [label]);
    return this.session.findElement(css);
  }

  async fieldCss(label: string): Promise<string> {
    return this.session.waitFor<string>(MARK_FIELD, 10_000, [label]);
  }

  async type(label: string, text: string): Promise<void> {
    const css = await this.fieldCss(label);
    // A form panel scrolls by itself; the driver does not bring a field out of it.
    await this.session.executeScript(
      'document.querySelector(arguments[0]).scrollIntoView({ block: "center" })',
      [css],
    );
    const element = await this.session.findElement(css);
    await this.session.clear(element);
    if (text !== '') await this.session.sendKeys(element, text);
  }

  /** Empties a text field with its own clear button, as a user would. */
  async clearField(label: string): Promise<void> {
    const css = await this.fieldCss(label);
    const button = await this.session.executeScript<string | null>(
      `const button = document.querySelector(arguments[0])?.parentElement?.querySelector('button[aria-label="Clear"]');
       if (!button) return null;
       const mark = 'e2e-' + Math.random().toString(36).slice(2);
       button.setAttribute('data-e2e', mark);
       return '[data-e2e="' + mark + '"]';`,
      [css],
    );
    if (button) await this.session.click(await this.session.findElement(button));
    await this.waitUntil(`return document.querySelector(arguments[0]).value === ''`, [css]);
  }

  async choose(label: string, value: string): Promise<void> {
    const css = await this.fieldCss(label);
    const option = await this.session.findElement(`${css} option[value="${value}"]`);
    await this.session.click(option);
    await this.waitUntil(`return document.querySelector('${css}').value === arguments[0]`, [value]);
  }

  /** Opens a sidebar item, unfolding its group when it is folded. */
  async open(group: string, item: string): Promise<void> {
    const groupButton = await this.session.executeScript<string | null>(MARK_BY_TEXT, [
      'nav button[aria-expanded="false"]',
      group,
      true,
    ]);
    if (groupButton) await this.session.click(await this.session.findElement(groupButton));
    const css = await this.locate('aside button span.truncate', item);
    // The list scrolls by itself; bring the item into its view before clicking.
    await this.session.executeScript(
      'document.querySelector(arguments[0]).scrollIntoView({ block: "center" })',
      [css],
    );
    await this.session.click(await this.session.findElement(css));
    await this.waitUntil(
      `return document.querySelector('header h1')?.textContent === arguments[0]`,
      [item],
    );
  }

  async waitUntil(script: string, args: unknown[] = [], timeoutMs = 15_000): Promise<void> {
    await this.session.waitFor(script, timeoutMs, args);
  }

  /** Waits until the page's visible text holds the text. */
  async waitForText(text: string, timeoutMs = 15_000): Promise<void> {
    await this.waitUntil(
      'return document.body.innerText.includes(arguments[0])',
      [text],
      timeoutMs,
    );
  }

  async bodyText(): Promise<string> {
    return this.session.executeScript<string>('return document.body.innerText');
  }

  async textOf(selector: string): Promise<string> {
    return this.session.executeScript<string>(
      'return document.querySelector(arguments[0])?.innerText ?? ""',
      [selector],
    );
  }

  /** The status the response panel shows, waiting for one. */
  async status(timeoutMs = 20_000): Promise<string> {
    return this.session.waitFor<string>(
      'return document.querySelector("[data-testid=status-pill]")?.textContent || null',
      timeoutMs,
    );
  }

  /** The form's error line (red text under the submit button), or the empty text. */
  async errorLine(): Promise<string> {
    return this.session.executeScript<string>(
      'return document.querySelector("form p.text-red-600")?.textContent ?? ""',
    );
  }

  /** The lines the code viewer draws (it draws those in view only). */
  async viewerText(): Promise<string> {
    // The viewer draws its lines once it knows its height, a moment after it appears.
    return this.session.waitFor<string>(
      'return document.querySelector("[data-testid=code-viewer-scroll]")?.innerText.trim() || null',
      10_000,
    );
  }

  /** Whether the text shows inside the window now, as the user sees it. */
  async inWindow(text: string, exact = false): Promise<boolean> {
    return this.session.executeScript<boolean>(TEXT_IN_WINDOW, [text, exact]);
  }

  /** Whether the element of the selector shows inside the window from its top down to `rows` pixels. */
  async topInWindow(selector: string, rows = 40): Promise<boolean> {
    return this.session.executeScript<boolean>(
      `const box = document.querySelector(arguments[0])?.getBoundingClientRect();
       const main = document.querySelector('main').getBoundingClientRect();
       return !!box && box.top >= main.top && box.top + arguments[1] <= main.bottom &&
         box.left >= 0 && box.right <= innerWidth;`,
      [selector, rows],
    );
  }

  /** Whether the element of the selector shows inside the window, not covered. */
  async elementInWindow(selector: string): Promise<boolean> {
    return this.session.executeScript<boolean>(ELEMENT_IN_WINDOW, [selector]);
  }

  /** Whether the reply viewer's line (1 for the first) shows inside the window, not covered. */
  async replyLineInWindow(line: number): Promise<boolean> {
    // The viewer draws its lines once it knows its height, a moment after it appears.
    await this.viewerText();
    return this.elementInWindow(
      `[data-testid=code-viewer-scroll] [data-line-index="${line - 1}"] .whitespace-pre`,
    );
  }

  /** The number of the first line the reply viewer draws that holds the text, or 0. */
  async replyLineOf(text: string): Promise<number> {
    await this.viewerText();
    return this.session.executeScript<number>(
      `const lines = [...document.querySelectorAll('[data-testid=code-viewer-scroll] [data-line-index]')];
       const line = lines.find((l) => l.textContent.includes(arguments[0]));
       return line ? Number(line.dataset.lineIndex) + 1 : 0;`,
      [text],
    );
  }

  /**
   * Scrolls the reply's viewer down, as the wheel would, until it draws a line holding the text,
   * then brings that line's end into the viewer's view; answers whether the text then shows
   * inside the window.
   */
  async scrollViewerTo(text: string): Promise<boolean> {
    for (let step = 0; step < 40; step++) {
      const drawn = await this.session.executeScript<boolean>(
        `const scroller = document.querySelector('[data-testid=code-viewer-scroll]');
         const line = [...scroller.querySelectorAll('[data-line-index]')]
           .find((l) => l.textContent.includes(arguments[0]));
         if (line) {
           const token = [...line.querySelectorAll('span')].reverse()
             .find((s) => s.textContent.includes(arguments[0])) ?? line;
           token.scrollIntoView({ block: 'center', inline: 'nearest' });
           return true;
         }
         scroller.scrollTop += 40;
         return false;`,
        [text],
      );
      if (drawn) break;
      await sleep(100);
    }
    await sleep(200);
    return this.inWindow(text);
  }

  /**
   * Right after a request: the status pill and the reply's first lines (a text of them) show
   * inside the window, and the reply's new version uid can be brought into view in its viewer.
   */
  async assertReplyInView(firstLines: string, versionUid: string): Promise<void> {
    assert.ok(await this.topInWindow('[data-testid=status-pill]', 30), 'the status shows');
    assert.ok(await this.inWindow(firstLines), "the reply's first lines show");
    assert.ok(await this.scrollViewerTo(versionUid), `${versionUid} shows in the reply`);
  }

  /**
   * Adds a connection in Settings and waits until it is saved; only the first one becomes the
   * active one by itself.
   */
  async addConnection(
    name: string,
    cdrUrl: string,
    login?: { username: string; password: string },
  ) {
    await this.open('Main Menu', 'Settings');
    await this.clickButton('Add connection');
    await this.type('Name', name);
    await this.type('CDR URL', cdrUrl);
    if (login) {
      await this.type('Username', login.username);
      await this.type('Password', login.password);
    }
    await this.clickButton('Save Connection');
    await this.waitForText('Saved');
  }

  /** Waits until the footer names the connection as the active one. */
  async waitForActiveConnection(name: string) {
    await this.waitUntil(
      'return document.querySelector("footer")?.innerText.includes(arguments[0])',
      [`Connected CDR : ${name}`],
    );
  }

  /** Adds a connection in Settings and waits until the footer names it as the active one. */
  async saveConnection(name: string, cdrUrl: string, username: string, password: string) {
    await this.addConnection(name, cdrUrl, { username, password });
    await this.waitForActiveConnection(name);
  }

  /** Puts the text into the view's code editor at once, as a paste would. */
  async fillEditor(text: string): Promise<void> {
    await this.session.executeScript(
      `const area = document.querySelector('main textarea');
       const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
       setValue.call(area, arguments[0]);
       area.dispatchEvent(new Event('input', { bubbles: true }));`,
      [text],
    );
    await this.waitUntil('return document.querySelector("main textarea")?.value === arguments[0]', [
      text,
    ]);
  }

  /** Sizes the program's window (there is no window manager under Xvfb) and waits for the page. */
  async resizeWindow(width: number, height: number): Promise<void> {
    for (const id of await programWindows(this.session)) {
      await this.session.x11('xdotool', ['windowsize', id, String(width), String(height)]);
    }
    await this.waitUntil('return innerWidth === arguments[0] && innerHeight === arguments[1]', [
      width,
      height,
    ]);
  }

  async pause(ms: number): Promise<void> {
    await sleep(ms);
  }
}
