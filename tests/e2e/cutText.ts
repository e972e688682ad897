// What a box that cuts a line of text shows of it, read where the engine draws it. Whether the
// cut is marked is read from the screen: the engine tells no script whether it drew an ellipsis,
// so the box's first glyph is compared with the engine's own drawing of "…" in the box's font.
// Then the text offset under each pixel across the box, past that mark, and what is drawn there:
// under the "…" the engine keeps the boxes of the characters it hid.
import { programWindows, type VintrelSession } from './launch.ts';

// The box that clips the text node (the first ancestor whose overflow is not visible), where it
// stands, and the ink of "…" as the engine draws it in the box's font onto a canvas.
const CUT_BOX = `
  const [selector, text] = arguments;
  const scope = document.querySelector(selector);
  if (!scope) return null;
  const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
  let node = walker.nextNode();
  while (node && node.textContent !== text) node = walker.nextNode();
  if (!node) return null;
  let clip = node.parentElement;
  while (clip !== scope && getComputedStyle(clip).overflowX === 'visible') clip = clip.parentElement;
  const box = clip.getBoundingClientRect();
  const canvas = document.createElement('canvas');
  canvas.width = 64;
  canvas.height = 64;
  const pen = canvas.getContext('2d');
  pen.font = getComputedStyle(clip).font;
  pen.fillText('\\u2026', 16, 40);
  const alpha = pen.getImageData(0, 0, 64, 64).data.filter((_, i) => i % 4 === 3);
  const rows = [];
  const columns = [];
  alpha.forEach((a, i) => {
    if (a < 64) return;
    rows.push(Math.floor(i / 64));
    columns.push(i % 64);
  });
  return {
    title: node.parentElement.closest('[title]')?.getAttribute('title') ?? null,
    left: box.left, top: box.top, width: box.width, height: box.height,
    glyph: pen.measureText('0').width,
    mark: {
      width: Math.max(...columns) - Math.min(...columns) + 1,
      height: Math.max(...rows) - Math.min(...rows) + 1,
    },
  };
`;

// The text offsets under each pixel across the box's middle, from the middle of the glyph that
// starts at x on (at the edge of its line the engine answers the line's other end), and whether
// something else is drawn over a part of the box.
const CUT_OFFSETS = `
  const [selector, text, start, glyph] = arguments;
  const scope = document.querySelector(selector);
  const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
  let node = walker.nextNode();
  while (node && node.textContent !== text) node = walker.nextNode();
  let clip = node.parentElement;
  while (clip !== scope && getComputedStyle(clip).overflowX === 'visible') clip = clip.parentElement;
  const box = clip.getBoundingClientRect();
  // Where the text's own element ends short of the box (a text that fits), the engine finds the
  // line's other end past it.
  const own = node.parentElement === clip ? box : node.parentElement.getBoundingClientRect();
  const y = (box.top + box.bottom) / 2;
  const line = document.createRange();
  line.selectNodeContents(node);
  const cut = line.getBoundingClientRect().width > box.width + 0.5;
  const offsets = [];
  let covered = false;
  const right = Math.min(box.right, own.right);
  for (let x = Math.max(start, own.left) + glyph / 2 + 0.5; x <= right - 4; x += 1) {
    const caret = document.caretRangeFromPoint(x, y);
    if (caret?.startContainer === node) offsets.push(caret.startOffset);
    // The overlay scroll bar of a list that holds the box takes the hit over the box's end, where
    // it draws nothing over the text.
    const hit = document.elementFromPoint(x, y);
    const scrollBar = hit?.contains(clip) && hit.scrollHeight > hit.clientHeight;
    if (!hit || !(clip.contains(hit) || scrollBar)) covered = true;
  }
  return {
    cut,
    from: offsets.length ? Math.min(...offsets) : -1,
    to: offsets.length ? Math.max(...offsets) : -1,
    inOrder: offsets.every((offset, i) => i === 0 || offset >= offsets[i - 1]),
    covered,
  };
`;

export interface CutText {
  /** The tooltip of the text's nearest element that has one. */
  title: string | null;
  /** Whether the text is wider than its box, so that the box shows a part of it. */
  cut: boolean;
  /** Whether the box starts with "…" drawn before the text, marking where the line is cut. */
  ellipsis: boolean;
  /** The first and last offsets of the text drawn in its box; -1 when none is. */
  from: number;
  to: number;
  /** Whether the text runs left to right across the box. */
  inOrder: boolean;
  /** Whether something else is drawn over a part of the box. */
  covered: boolean;
}

interface CutBox {
  title: string | null;
  left: number;
  top: number;
  width: number;
  height: number;
  /** The advance of a digit in the box's font. */
  glyph: number;
  /** The size of the ink of "…" in the box's font. */
  mark: { width: number; height: number };
}

/** Gray values (rows of 0–255) of a part of the window, where the X server has it drawn. */
async function windowPixels(
  session: VintrelSession,
  x: number,
  y: number,
  width: number,
  height: number,
): Promise<number[][]> {
  const [window] = await programWindows(session);
  if (!window) throw new Error('the program has no window');
  const text = await session.x11('import', [
    '-window',
    window,
    '-crop',
    `${width}x${height}+${x}+${y}`,
    '+repage',
    '-colorspace',
    'gray',
    '-depth',
    '8',
    '-compress',
    'none',
    'pgm:-',
  ]);
  // A plain PGM: "P2", width, height, the largest value, then the values row by row.
  const [, w = 0, h = 0, , ...values] = text.replace(/#.*$/gm, '').trim().split(/\s+/).map(Number);
  return Array.from({ length: h }, (_, row) => values.slice(row * w, (row + 1) * w));
}

/**
 * The leading glyph of the pixels (the ink from its leftmost column on, as wide as "…" less a
 * column, where the next glyph may begin): whether it is "…" (ink no taller than its dots, in two
 * or more pieces side by side, where a glyph cut in half stands taller or in one piece) and the
 * column after it.
 */
export function leadingMark(
  pixels: number[][],
  mark: { width: number; height: number },
): { ellipsis: boolean; after: number } {
  const counts = new Map<number, number>();
  for (const value of pixels.flat()) counts.set(value, (counts.get(value) ?? 0) + 1);
  const ground = [...counts].reduce((a, b) => (b[1] > a[1] ? b : a), [255, 0])[0];
  const contrast = Math.max(0, ...pixels.flat().map((value) => Math.abs(value - ground)));
  const ink = (value: number | undefined) =>
    value !== undefined && Math.abs(value - ground) > contrast * 0.3;
  const width = pixels[0]?.length ?? 0;
  const inkIn = (column: number) => pixels.some((row) => ink(row[column]));
  let first = 0;
  while (first < width && !inkIn(first)) first++;
  if (first === width) return { ellipsis: false, after: 0 };
  const end = Math.min(width, first + mark.width - 1);
  const rows = pixels.flatMap((row, y) => (row.slice(first, end).some(ink) ? [y] : []));
  let pieces = 0;
  let last = first;
  for (let column = first; column < end; column++) {
    if (!inkIn(column)) continue;
    if (column === first || !inkIn(column - 1)) pieces++;
    last = column;
  }
  const tall = Math.max(...rows) - Math.min(...rows) + 1;
  const ellipsis = tall <= mark.height + 1 && pieces >= 2;
  return { ellipsis, after: ellipsis ? last + 1 : 0 };
}

/** What the box shows of the text inside the element of the selector; null when it holds none. */
export async function cutText(
  session: VintrelSession,
  selector: string,
  text: string,
): Promise<CutText | null> {
  // A tooltip is a window of its own over the page: the pointer goes where it brings none.
  await session.x11('xdotool', ['mousemove', '0', '0']);
  await new Promise((done) => setTimeout(done, 300));
  const box = await session.executeScript<CutBox | null>(CUT_BOX, [selector, text]);
  if (!box) return null;
  const left = Math.floor(box.left);
  const pixels = await windowPixels(
    session,
    left,
    Math.floor(box.top),
    Math.ceil(Math.min(box.width, 4 * box.mark.width + 8)),
    Math.ceil(box.height),
  );
  const { ellipsis, after } = leadingMark(pixels, box.mark);
  const shown = await session.executeScript<Omit<CutText, 'title' | 'ellipsis'>>(CUT_OFFSETS, [
    selector,
    text,
    left + after,
    box.glyph,
  ]);
  return { title: box.title, ellipsis, ...shown };
}
