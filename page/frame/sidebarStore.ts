// The stored sidebar flag: plain text "true" or "false" under "sidebar-collapsed".
const SIDEBAR_COLLAPSED_KEY = 'sidebar-collapsed';

export function readSidebarCollapsed(): boolean {
  return localStorage.getItem(SIDEBAR_COLLAPSED_KEY) === 'true';
}

export function writeSidebarCollapsed(collapsed: boolean): void {
  localStorage.setItem(SIDEBAR_COLLAPSED_KEY, collapsed ? 'true' : 'false');
}
