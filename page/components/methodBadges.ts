// Colours of the HTTP method badges in the sidebar and the request history.

export const METHOD_BADGE_CLASSES: Record<string, string> = {
  GET: 'bg-emerald-600',
  PUT: 'bg-fuchsia-600',
  POST: 'bg-blue-700',
  DELETE: 'bg-red-600',
};

const OTHER_METHOD_CLASS = 'bg-gray-500';

export const METHOD_BADGE_BASE =
  'inline-block w-11 rounded-sm px-1.5 py-0.5 text-center text-[10px] font-bold text-white';

export function methodBadgeClasses(method: string): string {
  return `${METHOD_BADGE_BASE} ${METHOD_BADGE_CLASSES[method] ?? OTHER_METHOD_CLASS}`;
}
