// The parameter panel's width while its border is dragged: it grows as the pointer moves left.
export const PARAMETER_PANEL_DEFAULT_WIDTH = 288;
export const PARAMETER_PANEL_MIN_WIDTH = 200;
export const PARAMETER_PANEL_MAX_WIDTH = 640;

export function draggedPanelWidth(startWidth: number, startX: number, x: number): number {
  return Math.min(
    PARAMETER_PANEL_MAX_WIDTH,
    Math.max(PARAMETER_PANEL_MIN_WIDTH, startWidth - (x - startX)),
  );
}
