// A full reload drops every in-memory state; local storage survives.
export function reloadPage(): void {
  window.location.reload();
}
