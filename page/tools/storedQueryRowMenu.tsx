// The row menu of the stored-query list; deleting is offered in admin mode only.
import { ClipboardCopy, Eye, Play, Trash2 } from 'lucide-react';
import type { ContextMenuItem } from '../components/ContextMenu';
import type { RowRecord } from '../components/displayList';
import { formatAql } from '../components/formatters';
import { lookUpQueryText, rowQueryPair, type QueryTextLookup } from './storedQueryText';

export const QUERY_NAME_LABEL = 'Query name';

export interface StoredQueryRowActions {
  copy: (text: string, label: string) => void;
  onViewQuery?: (name: string, version: string) => void;
  onExecuteQuery?: (aql: string) => void;
  onDeleteQuery?: (name: string, version: string) => void;
}

/** What a row leads to; absent where the row lacks what the action needs. */
export function storedQueryRowLinks(
  row: RowRecord,
  lookup: QueryTextLookup,
  actions: StoredQueryRowActions,
): { view?: () => void; execute?: () => void; remove?: () => void } {
  const { name, version } = rowQueryPair(row);
  if (name === '' || version === '') return {};
  const text = lookUpQueryText(lookup, { name, version });
  return {
    view: () => actions.onViewQuery?.(name, version),
    execute: text === '' ? undefined : () => actions.onExecuteQuery?.(formatAql(text)),
    remove: () => actions.onDeleteQuery?.(name, version),
  };
}

export function storedQueryRowMenu(
  row: RowRecord,
  lookup: QueryTextLookup,
  adminMode: boolean,
  actions: StoredQueryRowActions,
): ContextMenuItem[] {
  const { name } = rowQueryPair(row);
  const { view, execute, remove } = storedQueryRowLinks(row, lookup, actions);
  const nothing = () => undefined;
  const items: ContextMenuItem[] = [
    {
      label: 'Copy query name',
      icon: <ClipboardCopy size={14} />,
      disabled: name === '',
      onSelect: () => actions.copy(name, QUERY_NAME_LABEL),
    },
    { label: 'View query', icon: <Eye size={14} />, disabled: !view, onSelect: view ?? nothing },
    {
      label: 'Execute query',
      icon: <Play size={14} />,
      disabled: !execute,
      onSelect: execute ?? nothing,
    },
  ];
  if (adminMode)
    items.push({
      label: 'Delete query',
      icon: <Trash2 size={14} />,
      disabled: !remove,
      onSelect: remove ?? nothing,
    });
  return items;
}
