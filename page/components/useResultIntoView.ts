// Each finished request brings its result into view where the form stands above it: the status
// and the first lines, with the action row (the next action, the error line) still above them
// where both fit, and never further than needed.
import { useEffect, useRef } from 'react';
import { revealDelta, revealShift, type Span } from './revealSpan';

// Room left between the revealed part and the edge of the scroll box.
const MARGIN_PX = 6;

function scrollBoxOf(element: HTMLElement): HTMLElement | null {
  for (let box = element.parentElement; box; box = box.parentElement) {
    const { overflowY } = getComputedStyle(box);
    if ((overflowY === 'auto' || overflowY === 'scroll') && box.scrollHeight > box.clientHeight)
      return box;
  }
  return null;
}

function spanOf(element: HTMLElement): Span {
  const { top, bottom } = element.getBoundingClientRect();
  return { top, bottom };
}

// A result may hold more than its box (a failure's whole record): its end is where that ends.
function extentOf(element: HTMLElement): Span {
  const { top, bottom } = element.getBoundingClientRect();
  return { top, bottom: Math.max(bottom, top + element.scrollHeight) };
}

/**
 * Scrolls the result's scroll box so that the result, and the action row above it, show; a row
 * to be kept stays in view where the two do not fit together.
 */
export function revealResult(
  result: HTMLElement,
  actions: HTMLElement | null,
  keepActions = false,
): void {
  const box = scrollBoxOf(result);
  if (!box) return;
  const rect = box.getBoundingClientRect();
  const view = { top: rect.top + MARGIN_PX, bottom: rect.top + box.clientHeight - MARGIN_PX };
  const delta = revealShift(view, actions && spanOf(actions), extentOf(result), keepActions);
  if (delta !== 0) box.scrollTop += delta;
}

/** Scrolls the box itself, and nothing around it, so that the item inside it shows. */
export function scrollIntoBox(box: HTMLElement, item: HTMLElement): void {
  const rect = box.getBoundingClientRect();
  const delta = revealDelta({ top: rect.top, bottom: rect.top + box.clientHeight }, spanOf(item));
  if (delta !== 0) box.scrollTop += delta;
}

/**
 * Refs for the result area and the form's action row; whenever one of `finished` (the last run's
 * record, a loaded document) changes to a value, the result is revealed. With `keepActions` (a
 * failed run, told in the row's error line) the row stays in view.
 */
export function useResultIntoView<R extends HTMLElement, A extends HTMLElement = HTMLElement>(
  finished: readonly unknown[],
  keepActions = false,
) {
  const result = useRef<R>(null);
  const actions = useRef<A>(null);
  const seen = useRef<readonly unknown[]>(finished);
  useEffect(() => {
    const changed = finished.some((value, i) => value && value !== seen.current[i]);
    seen.current = finished;
    if (changed && result.current) revealResult(result.current, actions.current, keepActions);
  });
  return { result, actions };
}
