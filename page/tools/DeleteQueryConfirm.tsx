// The question before a stored query version is deleted, with the text that will be lost.
import { ConfirmDialog } from '../components/ConfirmDialog';
import { ScrollingPre } from '../components/ScrollingPre';
import type { QueryPair } from './storedQueryText';

export interface DeleteQueryConfirmProps {
  open: boolean;
  pair: QueryPair | null;
  queryText: string | null;
  loading: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function DeleteQueryConfirm({ pair, queryText, ...dialog }: DeleteQueryConfirmProps) {
  return (
    <ConfirmDialog
      {...dialog}
      title="Delete this query version?"
      message={
        <>
          This will permanently delete <strong>{pair?.name}</strong> version{' '}
          <strong>{pair?.version}</strong>. This cannot be undone.
          {queryText !== null && (
            <ScrollingPre
              label="Query text"
              className="mt-3 max-h-40 overflow-auto whitespace-pre-wrap break-words rounded-md bg-gray-50 p-2 font-mono text-xs text-gray-700 dark:bg-gray-800 dark:text-gray-200"
              text={queryText}
            />
          )}
        </>
      }
      confirmLabel="Delete"
      cancelLabel="Cancel"
    />
  );
}
