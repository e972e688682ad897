import { Trash2 } from 'lucide-react';
import { useState } from 'react';
import { Button } from '../components/Button';
import { CodeViewer } from '../components/CodeViewer';
import { ConfirmDialog } from '../components/ConfirmDialog';
import { FormTabsLayout } from '../views/FormTabsLayout';
import { ResultCard } from '../views/ResultCard';
import { RESPONSE_TAB, tabsWithResponse } from '../views/resultTabs';
import { useViewForm } from '../views/useViewForm';
import { canDeleteQuery } from './deleteGate';
import { deleteStoredQueryRequest, readStoredQueryRequest } from './storedQueryRequests';
import { queryTextOfReply, type QueryPair } from './storedQueryText';
import { QUERY_NAME_FIELD, QUERY_VERSION_FIELD, RETRIEVE_LABELS } from './toolFields';

const FIELDS = { name: QUERY_NAME_FIELD, version: QUERY_VERSION_FIELD };
const QUERY_TAB = 'query';
const TABS = tabsWithResponse({ id: QUERY_TAB, label: 'Query' });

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
  const [retrieved, setRetrieved] = useState<QueryPair | null>(null);
  const [confirming, setConfirming] = useState(false);
  const form = useViewForm({
    fields: FIELDS,
    initial: { name: initialQueryName, version: initialVersion },
    runAtMount: ['name', 'version'],
    tabs: { first: QUERY_TAB },
    request: ({ name, version }) => {
      const pair = { name: name.trim(), version: version.trim() };
      setRetrieved(pair);
      form.setTab(QUERY_TAB);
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
  const cancel = () => {
    if (!runner.loading) setConfirming(false);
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
        <ResultCard>
          {queryText === null ? (
            <p className="text-sm text-gray-500 dark:text-gray-400">
              Retrieve a query to preview it here before deleting it.
            </p>
          ) : (
            <CodeViewer content={queryText} language="aql" />
          )}
        </ResultCard>
      </FormTabsLayout>
      <ConfirmDialog
        open={confirming && retrieved !== null && adminMode}
        title="Delete this query version?"
        message={
          <>
            This will permanently delete <strong>{retrieved?.name}</strong> version{' '}
            <strong>{retrieved?.version}</strong>. This cannot be undone.
            {queryText !== null && (
              <pre className="mt-3 max-h-40 overflow-auto whitespace-pre-wrap break-words rounded-md bg-gray-50 p-2 font-mono text-xs text-gray-700 dark:bg-gray-800 dark:text-gray-200">
                {queryText}
              </pre>
            )}
          </>
        }
        confirmLabel="Delete"
        cancelLabel="Cancel"
        loading={runner.loading}
        onConfirm={confirmDeletion}
        onCancel={cancel}
      />
    </>
  );
}
