import { Play } from 'lucide-react';
import { useState } from 'react';
import { Button } from '../components/Button';
import { FormTabsLayout } from '../views/FormTabsLayout';
import { tabsWithResponse } from '../views/resultTabs';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { readStoredQueryRequest } from './storedQueryRequests';
import { QueryTextCard } from './QueryTextCard';
import { queryTextOfReply } from './storedQueryText';
import { QUERY_NAME_FIELD, QUERY_VERSION_FIELD } from './toolFields';

const FIELDS = { name: QUERY_NAME_FIELD, version: QUERY_VERSION_FIELD };
const AQL_TAB = 'aql';
const TABS = tabsWithResponse({ id: AQL_TAB, label: 'AQL' });

export interface GetStoredQueryAtVersionViewProps {
  initialQueryName?: string;
  initialVersion?: string;
  onExecuteQuery?: (aql: string) => void;
}

export function GetStoredQueryAtVersionView({
  initialQueryName,
  initialVersion,
  onExecuteQuery,
}: GetStoredQueryAtVersionViewProps) {
  const form = useViewForm({
    fields: FIELDS,
    initial: { name: initialQueryName, version: initialVersion },
    runAtMount: ['name', 'version'],
    tabs: { first: AQL_TAB },
    request: ({ name, version }) => readStoredQueryRequest(name, version),
  });
  const { runner } = form;
  const queryText = queryTextOfReply(runner.response, runner.responseLanguage);

  // A new request clears the text and its reply sets it: each change shows the AQL again.
  const [shownResponse, setShownResponse] = useState(runner.response);
  if (shownResponse !== runner.response) {
    setShownResponse(runner.response);
    form.setTab(AQL_TAB);
  }

  const execute = (
    <Button
      variant="secondary"
      size="sm"
      disabled={queryText === null}
      onClick={() => queryText !== null && onExecuteQuery?.(queryText)}
    >
      <Play className="size-3.5" />
      Execute Query
    </Button>
  );
  return (
    <FormTabsLayout form={form} labels={LOOKUP_LABELS} tabs={TABS}>
      <QueryTextCard
        title="AQL"
        actions={execute}
        text={queryText}
        absent="No AQL text in the response yet."
      />
    </FormTabsLayout>
  );
}
