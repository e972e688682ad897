export interface TabDef {
  id: string;
  label: string;
}

export interface TabStripProps {
  tabs: readonly TabDef[];
  current: string;
  onChange: (tab: string) => void;
}

/** Tabs in a row over a rule; the current one underlined in the accent colour. */
export function TabStrip({ tabs, current, onChange }: TabStripProps) {
  return (
    <div
      role="tablist"
      className="flex shrink-0 gap-6 border-b border-gray-200 dark:border-gray-700"
    >
      {tabs.map((tab) => {
        const selected = tab.id === current;
        return (
          <button
            key={tab.id}
            type="button"
            role="tab"
            aria-selected={selected}
            onClick={() => onChange(tab.id)}
            className={`-mb-px cursor-pointer border-b-2 px-1 pb-2 text-sm font-medium transition-colors ${
              selected
                ? 'border-blue-600 text-blue-600 dark:border-blue-400 dark:text-blue-400'
                : 'border-transparent text-gray-500 hover:text-gray-800 dark:text-gray-400 dark:hover:text-gray-200'
            }`}
          >
            {tab.label}
          </button>
        );
      })}
    </div>
  );
}
