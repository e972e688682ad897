// A box that scrolls text or rows by itself is a stop of the keyboard's own: Tab reaches it, and
// the engine scrolls a focused box with the arrows, Page Up/Down, Home and End. It is one only
// while it holds more than it shows: a box with nothing to scroll, or one that holds a scrolling
// box and fits around it, adds no stop.
import { useLayoutEffect, useState, type RefObject } from 'react';

/** The ring a focused box draws, as the page's buttons draw theirs, inside its own border. */
export const SCROLL_STOP_RING =
  'focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-blue-500';

export interface ScrollStopProps {
  tabIndex?: number;
  role?: 'region';
  'aria-label'?: string;
}

const NOT_A_STOP: ScrollStopProps = {};

/** Whether the box holds more than it shows, by more than a rounding of its sizes. */
export function holdsMore(box: HTMLElement): boolean {
  return box.scrollHeight - box.clientHeight > 1 || box.scrollWidth - box.clientWidth > 1;
}

/**
 * The attributes that make the box a named stop while it scrolls. Its size and that of the
 * elements it holds are followed; `content` is what the box shows, read again when it changes
 * (text that is not in an element of its own changes no element's size).
 */
export function useScrollStop(
  ref: RefObject<HTMLElement | null>,
  label: string,
  content: unknown,
): ScrollStopProps {
  const [scrolls, setScrolls] = useState(false);
  useLayoutEffect(() => {
    if (ref.current) setScrolls(holdsMore(ref.current));
  }, [ref, content]);
  useLayoutEffect(() => {
    const box = ref.current;
    if (!box || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => setScrolls(holdsMore(box)));
    observer.observe(box);
    for (const held of box.children) observer.observe(held);
    return () => observer.disconnect();
  }, [ref]);
  return scrolls ? { tabIndex: 0, role: 'region', 'aria-label': label } : NOT_A_STOP;
}
