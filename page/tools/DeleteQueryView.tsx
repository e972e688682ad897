import { Trash2 } from 'lucide-react';
import { useState } from 'react';
import { Button } from '../components/Button';
import { FormTabsLayout } from '../views/FormTabsLayout';
import { RESPONSE_TAB, tabsWithResponse } from '../views/resultTabs';
import { useViewForm } from '../views/useViewForm';
import { canDeleteQuery } from './deleteGate';
import { DeleteQueryConfirm } from './DeleteQueryConfirm';
import { QueryTextCard } from './QueryTextCard';
import { deleteStoredQueryRequest, readStoredQueryRequest } from './storedQueryRequests';
import { queryTextOfReply, type QueryPair } from './storedQueryText';
import { QUERY_NAME_FIELD, QUERY_VERSION_FIELD, RETRIEVE_LABELS } from './toolFields';

const FIELDS = { name: QUERY_NAME_FIELD, version: QUERY_VERSION_FIELD };
const QUERY_TAB = 'query';
const TABS = tabsWithResponse({ id: QUERY_TAB, label: 'Query' });

const trimmedPair = ({ name, version }: QueryPair): QueryPair => ({
  name: name.trim(),
  version: version.trim(),
});

export interface DeleteQueryViewProps {
  initialQueryName?: string;
  initialVersion?: string;
  /** Deleting needs admin mode; the view can still be reached without it (Go back). */
  adminMode: boolean;
}

export function DeleteQueryView({
  initialQueryName,
  initialVersion,
  adminMode,
}: DeleteQueryViewProps) {
  // The pair of the last retrieval: the one a deletion names.
  const [retrieved, setRetrieved] = useState<QueryPair | null>(null);
  const [confirming, setConfirming] = useState(false);
  const form = useViewForm({
    fields: FIELDS,
    initial: { name: initialQueryName, version: initialVersion },
    runAtMount: ['name', 'version'],
    tabs: { first: QUERY_TAB },
    // A retrieval names its pair and shows the preview tab as it starts, before any reply.
    beforeRun: (values) => {
      setRetrieved(trimmedPair(values));
      form.setTab(QUERY_TAB);
    },
    request: (values) => {
      const pair = trimmedPair(values);
      return readStoredQueryRequest(pair.name, pair.version);
    },
  });
  const { runner, values } = form;
  const queryText = queryTextOfReply(runner.response, runner.responseLanguage);
  const deletable = canDeleteQuery({
    adminMode,
    loading: runner.loading,
    status: runner.status,
    queryText,
    retrieved,
    fields: { name: values.name, version: values.version },
  });

  const confirmDeletion = () => {
    if (!retrieved || !adminMode || runner.loading) return;
    void runner.run(deleteStoredQueryRequest(retrieved.name, retrieved.version)).then(() => {
      setRetrieved(null);
      setConfirming(false);
      form.setTab(RESPONSE_TAB);
    });
  };

  const deleteButton = (
    <Button variant="danger" disabled={!deletable} onClick={() => setConfirming(true)}>
      <Trash2 className="size-4" />
      Delete query...
    </Button>
  );
  return (
    <>
      <FormTabsLayout form={form} labels={RETRIEVE_LABELS} tabs={TABS} actions={deleteButton}>
        <QueryTextCard
          text={queryText}
          absent="Retrieve a query to preview it here before deleting it."
        />
      </FormTabsLayout>
      <DeleteQueryConfirm
        open={confirming && retrieved !== null && adminMode}
        pair={retrieved}
        queryText={queryText}
        loading={runner.loading}
        onConfirm={confirmDeletion}
        onCancel={() => {
          if (!runner.loading) setConfirming(false);
        }}
      />
    </>
  );
}
