// What the user sees of an element, and the pointer as the user moves it: whether a part of an
// element shows in the main area, and clicks and drags through the X server, which scroll nothing
// into view and reach only what is drawn on top.
import assert from 'node:assert/strict';
import { programWindows, type VintrelSession } from './launch.ts';

// Whether the element's part from `from` to `to` pixels below its top (the whole element when
// `to` is null) shows: inside the window, under the header and above the footer (the main area's
// box), and the engine finds the element itself at points across the part, so no card, header,
// footer or scroll bar lies over it.
const PART_IN_VIEW = `
  const [selector, from, to] = arguments;
  const el = document.querySelector(selector);
  if (!el) return false;
  const box = el.getBoundingClientRect();
  const main = document.querySelector('main').getBoundingClientRect();
  const top = box.top + from;
  const bottom = to === null ? box.bottom : box.top + to;
  if (top < main.top || bottom > main.bottom || box.left < main.left || box.right > main.right) return false;
  const xs = [box.left + Math.min(24, box.width / 4), box.left + box.width / 2];
  const ys = [top + 1, (top + bottom) / 2, bottom - 1];
  return xs.every((x) => ys.every((y) => {
    const hit = document.elementFromPoint(x, y);
    return !!hit && el.contains(hit);
  }));
`;

// The height of the first lines of a text area: its border and padding above them, and the lines.
const LINES_HEIGHT = `
  const [selector, lines] = arguments;
  const area = document.querySelector(selector);
  if (!area) return null;
  const style = getComputedStyle(area);
  return parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop) + lines * parseFloat(style.lineHeight);
`;

// The middle of the element where the pointer reaches it, in window coordinates, or null when it
// is outside the main area or something else is drawn there.
const POINTER_TARGET = `
  const el = document.querySelector(arguments[0]);
  if (!el) return null;
  const box = el.getBoundingClientRect();
  const main = document.querySelector('main').getBoundingClientRect();
  const x = Math.round(box.left + box.width / 2);
  const y = Math.round(box.top + box.height / 2);
  if (y < main.top || y > main.bottom || x < main.left || x > main.right) return null;
  const hit = document.elementFromPoint(x, y);
  return hit && el.contains(hit) ? [x, y] : null;
`;

/** xdotool's words that move the pointer to a point of the window. */
function moveTo(window: string, [x, y]: [number, number]): string[] {
  return ['mousemove', '--window', window, String(Math.round(x)), String(Math.round(y))];
}

export class InView {
  constructor(readonly session: VintrelSession) {}

  /** Whether the part of the element from `from` to `to` px below its top (all of it when null) shows. */
  async part(selector: string, from = 0, to: number | null = null): Promise<boolean> {
    return this.session.executeScript<boolean>(PART_IN_VIEW, [selector, from, to]);
  }

  /** Whether the text area shows its first `lines` lines, from its top border on. */
  async firstLines(selector: string, lines: number): Promise<boolean> {
    const height = await this.session.executeScript<number | null>(LINES_HEIGHT, [selector, lines]);
    return height !== null && this.part(selector, 0, height);
  }

  /** The program's window, for pointer actions relative to it. */
  private async window(): Promise<string> {
    const [id] = await programWindows(this.session);
    assert.ok(id, 'the program has a window');
    return id;
  }

  /** Clicks at a point of the window with a mouse button (1 left, 3 right). */
  async clickAt(x: number, y: number, button = 1): Promise<void> {
    const window = await this.window();
    await this.session.x11('xdotool', [...moveTo(window, [x, y]), 'click', String(button)]);
  }

  /** Clicks the element where it shows, as a user would; it must show, nothing scrolls it there. */
  async click(selector: string): Promise<void> {
    const point = await this.session.executeScript<[number, number] | null>(POINTER_TARGET, [
      selector,
    ]);
    assert.ok(point, `${selector} shows where the pointer can reach it`);
    await this.clickAt(point[0], point[1]);
  }

  /** Turns the wheel down over a point of the window, one notch per click. */
  async wheelDown(x: number, y: number, notches: number): Promise<void> {
    const window = await this.window();
    await this.session.x11('xdotool', [
      ...moveTo(window, [x, y]),
      'click',
      '--repeat',
      String(notches),
      '--delay',
      '30',
      '5',
    ]);
  }

  /**
   * Presses the left button at one point, moves to another in a few steps, as a hand does, and
   * releases it there.
   */
  async drag(from: [number, number], to: [number, number]): Promise<void> {
    const window = await this.window();
    const at = (point: [number, number]) => moveTo(window, point);
    const STEPS = 4;
    const steps: string[] = [];
    for (let step = 1; step <= STEPS; step++) {
      const part = step / STEPS;
      steps.push(
        ...at([from[0] + (to[0] - from[0]) * part, from[1] + (to[1] - from[1]) * part]),
        'sleep',
        '0.05',
      );
    }
    await this.session.x11('xdotool', [...at(from), 'mousedown', '1', 'sleep', '0.05']);
    await this.session.x11('xdotool', [...steps, 'mouseup', '1']);
  }
}
