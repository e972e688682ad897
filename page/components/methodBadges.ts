// Colours of the HTTP method badges in the sidebar and the request history.

export const METHOD_BADGE_CLASSES: Record<string, string> = {
  GET: 'bg-emerald-600',
  PUT: 'bg-fuchsia-600',
  POST: 'bg-blue-700',
  DELETE: 'bg-red-600',
};

const OTHER_METHOD_CLASS = 'bg-gray-500';

// No side padding and slightly closer letters: "DELETE" in a wide desktop font (DejaVu Sans Bold)
// needs nearly the whole width of the badge.
export const METHOD_BADGE_BASE =
  'inline-block w-11 rounded-sm py-0.5 text-center text-[10px] font-bold tracking-tight text-white';

export function methodBadgeClasses(method: string): string {
  return `${METHOD_BADGE_BASE} ${METHOD_BADGE_CLASSES[method] ?? OTHER_METHOD_CLASS}`;
}
