import { Layers } from 'lucide-react';
import { useMemo, useState } from 'react';
import { Button } from '../components/Button';
import { useCopyToast } from '../components/useCopyToast';
import { ListLayout } from '../views/ListLayout';
import { useViewForm } from '../views/useViewForm';
import { listStoredQueriesRequest } from './storedQueryRequests';
import { storedQueryRowLinks, storedQueryRowMenu } from './storedQueryRowMenu';
import { formatSavedTime, queryTextLookup } from './storedQueryText';

const HIDDEN_COLUMNS = ['q'];
const FORMATTERS = { saved: formatSavedTime };

export interface ListStoredQueriesViewProps {
  onViewQuery?: (name: string, version: string) => void;
  onExecuteQuery?: (aql: string) => void;
  onDeleteQuery?: (name: string, version: string) => void;
  adminMode: boolean;
}

export function ListStoredQueriesView({
  onViewQuery,
  onExecuteQuery,
  onDeleteQuery,
  adminMode,
}: ListStoredQueriesViewProps) {
  const form = useViewForm({ fields: {}, runAtMount: 'always', request: listStoredQueriesRequest });
  const { copiedLabel, copy } = useCopyToast();
  const [grouped, setGrouped] = useState(false);
  const lookup = useMemo(() => queryTextLookup(form.runner.response), [form.runner.response]);
  const actions = { copy, onViewQuery, onExecuteQuery, onDeleteQuery };

  const groupButton = (
    <Button
      variant={grouped ? 'primary' : 'secondary'}
      aria-pressed={grouped}
      onClick={() => setGrouped((on) => !on)}
    >
      <Layers className="size-4" />
      Group by name
    </Button>
  );
  return (
    <ListLayout
      form={form}
      toolbar={groupButton}
      copiedLabel={copiedLabel}
      response={{
        hideColumns: HIDDEN_COLUMNS,
        columnFormatters: FORMATTERS,
        getRowContextMenu: (row) => storedQueryRowMenu(row, lookup, adminMode, actions),
        onRowDoubleClick: (row) => storedQueryRowLinks(row, lookup, actions).view?.(),
        filterColumn: 'name',
        filterPlaceholder: 'Filter by query name',
        groupColumn: grouped ? 'name' : undefined,
        groupSortColumn: grouped ? 'version' : undefined,
        enableCsvExport: true,
        csvFileName: 'stored-queries.csv',
      }}
    />
  );
}
