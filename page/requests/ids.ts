// Identifiers for the page's stored records (connections, history entries, saved queries).

/** A random UUID, or where the web view offers none: prefix, epoch milliseconds and a short random tail. */
export function generateId(prefix: string): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') {
    return crypto.randomUUID();
  }
  const tail = Math.random().toString(36).split('.')[1] ?? '';
  return `${prefix}-${Date.now()}-${tail.slice(0, 6)}`;
}
