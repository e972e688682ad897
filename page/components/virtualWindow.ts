// Which items of a long list to draw for a scroll position, with spacers standing in for the rest.

export interface VirtualWindow {
  start: number;
  end: number;
  spaceBefore: number;
  spaceAfter: number;
}

export function virtualWindow(
  total: number,
  scrollOffset: number,
  viewportHeight: number,
  itemHeight: number,
  overscan: number,
): VirtualWindow {
  const count = Math.ceil(viewportHeight / itemHeight) + 2 * overscan;
  const start = Math.min(total, Math.max(0, Math.floor(scrollOffset / itemHeight) - overscan));
  const end = Math.min(total, start + count);
  return { start, end, spaceBefore: start * itemHeight, spaceAfter: (total - end) * itemHeight };
}
