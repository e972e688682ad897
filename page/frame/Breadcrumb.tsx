import { ArrowLeft, ChevronRight } from 'lucide-react';
import { NAV_INDEX, titleFromNavId, type NavId } from './navigation';

export interface BreadcrumbProps {
  activeNav: NavId;
  canGoBack: boolean;
  onBack: () => void;
}

export function Breadcrumb({ activeNav, canGoBack, onBack }: BreadcrumbProps) {
  const entry = NAV_INDEX.get(activeNav);
  return (
    <nav
      aria-label="Breadcrumb"
      className="mb-3 flex items-center gap-2 text-sm text-gray-500 dark:text-gray-400"
    >
      <button
        type="button"
        aria-label="Go back"
        title="Go back"
        onClick={onBack}
        disabled={!canGoBack}
        className="-ml-1 rounded-md p-1 text-gray-600 transition-colors hover:bg-gray-200 focus-visible:outline-2 focus-visible:outline-blue-500 disabled:cursor-not-allowed disabled:opacity-40 disabled:hover:bg-transparent enabled:cursor-pointer dark:text-gray-300 dark:hover:bg-gray-800"
      >
        <ArrowLeft className="size-4" aria-hidden="true" />
      </button>
      {entry ? (
        <>
          {entry.groupLabel !== undefined && (
            <>
              <span>{entry.groupLabel}</span>
              <ChevronRight className="size-3.5" aria-hidden="true" />
            </>
          )}
          <span className="font-medium text-gray-900 dark:text-gray-100">{entry.itemLabel}</span>
        </>
      ) : (
        <span className="font-medium">{titleFromNavId(activeNav)}</span>
      )}
    </nav>
  );
}
