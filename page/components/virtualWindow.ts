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

/**
 * The height to take for every item from those of the items drawn: the lower median, so that
 * rows wrapped alike (ids broken over two lines) count at their own height, and a few tall rows
 * among short ones do not stretch the rest. 0 when nothing is drawn.
 */
export function typicalHeight(heights: readonly number[]): number {
  const sorted = heights.filter((h) => h > 0).sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)] ?? 0;
}
