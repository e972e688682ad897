// The "AQL Library" button and its drop-down of saved queries.
import { useEffect, useRef } from 'react';
import { Bookmark, BookmarkPlus, Trash2 } from 'lucide-react';
import { Button } from '../components/Button';
import type { SavedQuery } from './savedQueryStore';

export interface AqlLibraryMenuProps {
  queries: readonly SavedQuery[];
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** While a dialog of the menu is open, outside clicks and Escape belong to the dialog. */
  dialogOpen: boolean;
  canSave: boolean;
  onSaveCurrent: () => void;
  onLoad: (query: SavedQuery) => void;
  onDelete: (query: SavedQuery) => void;
}

/** What a row shows for an entry saved without a name (a hand-edited or older store). */
export const UNNAMED_QUERY = 'Unnamed query';

export function shownQueryName(query: SavedQuery): string {
  return query.name.trim() === '' ? UNNAMED_QUERY : query.name;
}

export function libraryLabel(count: number): string {
  return count > 0 ? `AQL Library (${count})` : 'AQL Library';
}

export function AqlLibraryMenu({
  queries,
  open,
  onOpenChange,
  dialogOpen,
  canSave,
  onSaveCurrent,
  onLoad,
  onDelete,
}: AqlLibraryMenuProps) {
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open || dialogOpen) return;
    const onPointer = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) onOpenChange(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onOpenChange(false);
    };
    document.addEventListener('mousedown', onPointer);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPointer);
      document.removeEventListener('keydown', onKey);
    };
  }, [open, dialogOpen, onOpenChange]);

  return (
    <div ref={root} className="relative">
      <Button variant="subtle" aria-expanded={open} onClick={() => onOpenChange(!open)}>
        <Bookmark className="size-3.5" aria-hidden />
        {libraryLabel(queries.length)}
      </Button>
      {open && (
        <div
          data-testid="aql-library"
          className="absolute top-full right-0 z-40 mt-1 flex max-h-80 w-72 flex-col overflow-y-auto rounded-lg border border-gray-200 bg-white shadow-lg dark:border-gray-700 dark:bg-gray-900"
        >
          <div className="flex items-center justify-between border-b border-gray-100 px-3 py-2 dark:border-gray-800">
            <span className="text-xs font-semibold text-gray-700 dark:text-gray-200">
              AQL Library
            </span>
            <Button
              variant="subtle"
              title="Save current query"
              aria-label="Save current query"
              disabled={!canSave}
              onClick={onSaveCurrent}
            >
              <BookmarkPlus className="size-3.5" aria-hidden />
              Save current
            </Button>
          </div>
          {queries.length === 0 ? (
            <p className="px-3 py-4 text-xs text-gray-500 dark:text-gray-400">
              No saved queries yet.
            </p>
          ) : (
            <ul className="py-1">
              {queries.map((entry) => (
                <li key={entry.id} className="flex items-center gap-1 px-1">
                  <button
                    type="button"
                    title={entry.query}
                    onClick={() => onLoad(entry)}
                    className="min-w-0 flex-1 cursor-pointer truncate rounded px-2 py-1.5 text-left text-sm text-gray-800 hover:bg-gray-100 dark:text-gray-200 dark:hover:bg-gray-800"
                  >
                    {shownQueryName(entry)}
                  </button>
                  <button
                    type="button"
                    aria-label={`Delete ${shownQueryName(entry)}`}
                    onClick={() => onDelete(entry)}
                    className="shrink-0 cursor-pointer rounded p-1.5 text-gray-400 hover:bg-red-50 hover:text-red-600 dark:hover:bg-red-900/30"
                  >
                    <Trash2 className="size-3.5" aria-hidden />
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
