// The saved queries of the AQL Explorer: the drop-down's and the save dialog's state, and the
// writes to the store.
import { useState } from 'react';
import { failureMessage } from '../components/bridge';
import type { AqlLibraryMenuProps } from './AqlLibraryMenu';
import type { SaveQueryDialogProps } from './SaveQueryDialog';
import {
  addSavedQuery,
  deleteSavedQuery,
  readSavedQueries,
  type SavedQuery,
} from './savedQueryStore';

export interface AqlLibraryOptions {
  /** The editor's text, saved as it stands. */
  query: string;
  /** Puts a saved query into the editor. */
  onLoad: (query: string) => void;
  onError: (message: string) => void;
}

export interface AqlLibrary {
  menu: AqlLibraryMenuProps;
  dialog: SaveQueryDialogProps;
}

export function useAqlLibrary({ query, onLoad, onError }: AqlLibraryOptions): AqlLibrary {
  const [queries, setQueries] = useState<SavedQuery[]>(readSavedQueries);
  const [open, setOpen] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);

  // A write the storage refuses keeps the library as it was and says so.
  const change = (action: string, write: () => SavedQuery[]) => {
    try {
      setQueries(write());
    } catch (error) {
      onError(`The query could not be ${action}: ${failureMessage(error)}`);
    }
  };

  return {
    menu: {
      queries,
      open,
      onOpenChange: setOpen,
      dialogOpen,
      canSave: query.trim() !== '',
      onSaveCurrent: () => setDialogOpen(true),
      onLoad: (entry) => {
        onLoad(entry.query);
        setOpen(false);
      },
      onDelete: (entry) => change('deleted', () => deleteSavedQuery(entry.id)),
    },
    dialog: {
      open: dialogOpen,
      onSave: (name) => {
        change('saved', () => addSavedQuery(name, query));
        setDialogOpen(false);
      },
      onCancel: () => setDialogOpen(false),
    },
  };
}
