// What a box that cuts a line of text shows of it, read where the engine draws it: the text
// offset under each pixel across the box (past an ellipsis at its left), and what is drawn
// there. The engine's character boxes of a cut line are not where it draws them.
import type { VintrelSession } from './launch.ts';

const CUT_TEXT = `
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
  // Where the text's own element ends short of the box (a text that fits), the engine finds the
  // line's other end past it.
  const own = node.parentElement === clip ? box : node.parentElement.getBoundingClientRect();
  const y = (box.top + box.bottom) / 2;
  const charWidth = parseFloat(getComputedStyle(clip).fontSize) * 0.6;
  const offsets = [];
  let covered = false;
  const right = Math.min(box.right, own.right);
  for (let x = Math.max(box.left, own.left) + 1.5 * charWidth; x <= right - 4; x += 1) {
    const caret = document.caretRangeFromPoint(x, y);
    if (caret?.startContainer === node) offsets.push(caret.startOffset);
    const hit = document.elementFromPoint(x, y);
    if (!hit || !clip.contains(hit)) covered = true;
  }
  return {
    title: node.parentElement.closest('[title]')?.getAttribute('title') ?? null,
    from: offsets.length ? Math.min(...offsets) : -1,
    to: offsets.length ? Math.max(...offsets) : -1,
    inOrder: offsets.every((offset, i) => i === 0 || offset >= offsets[i - 1]),
    covered,
  };
`;

export interface CutText {
  /** The tooltip of the text's nearest element that has one. */
  title: string | null;
  /** The first and last offsets of the text drawn in its box; -1 when none is. */
  from: number;
  to: number;
  /** Whether the text runs left to right across the box. */
  inOrder: boolean;
  /** Whether something else is drawn over a part of the box. */
  covered: boolean;
}

/** What the box shows of the text inside the element of the selector; null when it holds none. */
export function cutText(
  session: VintrelSession,
  selector: string,
  text: string,
): Promise<CutText | null> {
  return session.executeScript<CutText | null>(CUT_TEXT, [selector, text]);
}
