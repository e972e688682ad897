export type ResponseViewMode = 'table' | 'json' | 'aql';

export interface ResponseViewToggleProps {
  view: ResponseViewMode;
  onChange: (mode: ResponseViewMode) => void;
  hasAql: boolean;
}

export function ResponseViewToggle({ view, onChange, hasAql }: ResponseViewToggleProps) {
  const modes: [ResponseViewMode, string][] = [
    ['table', 'Table'],
    ['json', 'JSON'],
  ];
  if (hasAql) modes.push(['aql', 'AQL']);
  return (
    <div className="inline-flex overflow-hidden rounded-md border border-gray-200 text-xs font-medium dark:border-gray-700">
      {modes.map(([mode, label]) => (
        <button
          key={mode}
          type="button"
          aria-pressed={view === mode}
          className={
            view === mode
              ? 'bg-blue-600 px-3 py-1 text-white'
              : 'bg-white px-3 py-1 text-gray-600 hover:bg-gray-100 dark:bg-gray-800 dark:text-gray-300 dark:hover:bg-gray-700'
          }
          onClick={() => onChange(mode)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
