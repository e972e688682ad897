// The one flag every filter panel shares: "1" collapsed, "0" expanded.

export const FILTER_PANEL_COLLAPSED_KEY = 'mostrand-gui:filter-panel-collapsed';

/** True only for the stored "1"; anything else, or unreadable storage, reads as expanded. */
export function readFilterPanelCollapsed(): boolean {
  try {
    return localStorage.getItem(FILTER_PANEL_COLLAPSED_KEY) === '1';
  } catch {
    return false;
  }
}

/** Stores the flag; a failed write reaches the caller. */
export function writeFilterPanelCollapsed(collapsed: boolean): void {
  localStorage.setItem(FILTER_PANEL_COLLAPSED_KEY, collapsed ? '1' : '0');
}
