// What a revision-history row leads to: the versioned object, the version at the row's commit
// time, or the version by the row's id.
import { Clock, Eye, Hash } from 'lucide-react';
import type { ContextMenuItem } from '../components/ContextMenu';
import type { RevisionHistoryRow } from './revisionHistory';

export interface RevisionHistoryActions {
  /** The first menu item's text, e.g. "Get Versioned EHR_STATUS". */
  versionedLabel: string;
  /** Whether the view's id fields, as they stand now, are all non-empty. */
  idsGiven: boolean;
  onGetVersioned: () => void;
  onGetVersionAtTime: (timeCommitted: string) => void;
  onGetVersionById: (versionId: string) => void;
}

const ICON = 'size-4';

export function revisionHistoryMenu(
  row: RevisionHistoryRow,
  actions: RevisionHistoryActions,
): ContextMenuItem[] {
  const { idsGiven } = actions;
  return [
    {
      label: actions.versionedLabel,
      icon: <Eye className={ICON} />,
      disabled: !idsGiven,
      onSelect: () => actions.onGetVersioned(),
    },
    {
      label: 'Get Version At Time',
      icon: <Clock className={ICON} />,
      disabled: !idsGiven || row.time_committed === '',
      onSelect: () => actions.onGetVersionAtTime(row.time_committed),
    },
    {
      label: 'Get Version By Id',
      icon: <Hash className={ICON} />,
      disabled: !idsGiven || row.version_id === '',
      onSelect: () => actions.onGetVersionById(row.version_id),
    },
  ];
}

/** A double-click opens the row's version when the ids and the row's version id are all given. */
export function openRevisionRow(row: RevisionHistoryRow, actions: RevisionHistoryActions): void {
  if (actions.idsGiven && row.version_id !== '') actions.onGetVersionById(row.version_id);
}
