// Page-level steps for the end-to-end flows: find by visible text or label, type, choose,
// read what the user sees. Every wait is bounded.
import type { VintrelSession } from './launch.ts';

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

  /** Adds a connection in Settings and waits until the footer names it as the active one. */
  async saveConnection(name: string, cdrUrl: string, username: string, password: string) {
    await this.open('Main Menu', 'Settings');
    await this.clickButton('Add connection');
    await this.type('Name', name);
    await this.type('CDR URL', cdrUrl);
    await this.type('Username', username);
    await this.type('Password', password);
    await this.clickButton('Save Connection');
    await this.waitUntil(
      'return document.querySelector("footer")?.innerText.includes(arguments[0])',
      [`Connected CDR : ${name}`],
    );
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

  async pause(ms: number): Promise<void> {
    await sleep(ms);
  }
}
