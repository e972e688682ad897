// How far a scroll box moves so that what a finished request shows comes into view, and no
// further: the action row (the form's, a replay's) stays above the result where both fit, and
// gives way to the result where they do not.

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
 * The scroll that reveals a result: from the action row (submit button, the next action, the
 * error line) down to the result's end where the row stands above the result and the two fit
 * the view together; else the result alone, so that as much of the row shows as the result
 * leaves room for. A row that is to be kept (one telling a failure) stays in view even so: the
 * result then shows under it as far as the view goes.
 */
export function revealShift(
  view: Span,
  actions: Span | null,
  result: Span,
  keepActions = false,
): number {
  if (actions !== null && actions.bottom <= result.top) {
    const both = { top: actions.top, bottom: result.bottom };
    const fits = both.bottom - both.top <= view.bottom - view.top;
    if (fits || keepActions) return revealDelta(view, both);
  }
  return revealDelta(view, result);
}
