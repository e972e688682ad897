// How far a scroll box moves so that what a finished request shows comes into view, and no
// further: the form's action row stays above the result where both fit.

/** A vertical extent on screen. */
export interface Span {
  top: number;
  bottom: number;
}

/**
 * The scroll (positive: down) that brings the span into the view: none while it shows whole; its
 * bottom to the view's bottom where it then still fits; else its top to the view's top.
 */
export function revealDelta(view: Span, span: Span): number {
  if (span.top < view.top) return span.top - view.top;
  if (span.bottom <= view.bottom) return 0;
  return Math.min(span.bottom - view.bottom, span.top - view.top);
}

/**
 * What to reveal: from the action row (submit button, the view's next action, the error line)
 * down to the result's end where the row stands above the result; the result alone where the
 * two stand side by side.
 */
export function revealedSpan(actions: Span | null, result: Span): Span {
  const stacked = actions !== null && actions.bottom <= result.top;
  return { top: stacked ? actions.top : result.top, bottom: result.bottom };
}
