import { useState, type ReactNode } from 'react';
import { PanelLeftClose, PanelLeftOpen } from 'lucide-react';
import { readFilterPanelCollapsed, writeFilterPanelCollapsed } from './filterPanelStore';

export interface FilterPanelProps {
  children?: ReactNode;
  /** Width and overflow of the open panel, when its place needs others than the default. */
  className?: string;
}

/** The collapsible form panel of a view; its state is read once, when the panel is created. */
export function FilterPanel({ children, className = 'w-full max-w-sm' }: FilterPanelProps) {
  const [collapsed, setCollapsed] = useState(readFilterPanelCollapsed);

  const toggle = () => {
    const next = !collapsed;
    setCollapsed(next);
    try {
      writeFilterPanelCollapsed(next);
    } catch {
      // The panel still switches while it stays on screen; the next one reads the old flag.
    }
  };

  if (collapsed) {
    return (
      <button
        type="button"
        title="Show filters"
        aria-label="Show filters"
        onClick={toggle}
        className="flex size-9 shrink-0 cursor-pointer items-center justify-center self-start rounded-lg border border-gray-200 bg-white text-gray-500 dark:border-gray-700 dark:bg-gray-950 dark:text-gray-400"
      >
        <PanelLeftOpen className="size-4" />
      </button>
    );
  }
  return (
    <div
      className={`relative flex shrink-0 flex-col rounded-xl ${className} border border-gray-200 bg-white px-6 pt-11 pb-6 shadow-sm dark:border-gray-700 dark:bg-gray-950`}
    >
      <button
        type="button"
        title="Hide filters"
        aria-label="Hide filters"
        onClick={toggle}
        className="absolute top-3 right-3 flex size-6 cursor-pointer items-center justify-center rounded-full text-gray-500 hover:bg-gray-100 dark:text-gray-400 dark:hover:bg-gray-800"
      >
        <PanelLeftClose className="size-4" />
      </button>
      {children}
    </div>
  );
}
