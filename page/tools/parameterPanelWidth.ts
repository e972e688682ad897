// The parameter panel's width while its border is dragged: it grows as the pointer moves left.
export const PARAMETER_PANEL_DEFAULT_WIDTH = 288;
export const PARAMETER_PANEL_MIN_WIDTH = 200;
export const PARAMETER_PANEL_MAX_WIDTH = 640;

/**
 * The most the panel takes of the editor's row: what leaves the editor half of it beside the
 * drag handle (0.75rem). In a row too narrow for the panel's width it shows this much, and its
 * own width comes back where the row widens.
 */
export const PANEL_ROOM = 'calc(50% - 0.75rem)';

/**
 * The width a drag starts from: the one the panel shows where the row holds it narrower than its
 * own (a shown width of 0, before any layout, counts as none).
 */
export function shownPanelWidth(width: number, shown: number): number {
  return shown > 0 ? Math.min(width, Math.round(shown)) : width;
}

export function draggedPanelWidth(startWidth: number, startX: number, x: number): number {
  return Math.min(
    PARAMETER_PANEL_MAX_WIDTH,
    Math.max(PARAMETER_PANEL_MIN_WIDTH, startWidth - (x - startX)),
  );
}
