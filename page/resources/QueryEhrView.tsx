import { useCopyToast } from '../components/useCopyToast';
import { textField } from '../views/fieldKinds';
import { FormLayout } from '../views/FormLayout';
import { RUN_QUERY_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { aqlQueryRequest, buildQueryEhrAql, QUERY_EHR_FETCH_LIMIT } from './queryAql';
import { aqlFilterCheck, QueryFiltersIntro } from './queryFilters';
import { openQueryEhrRow, queryEhrRowMenu, type QueryEhrLinks } from './queryRowMenus';

export interface QueryEhrViewProps {
  links: QueryEhrLinks;
}

const FIELDS = {
  externalRefId: textField('External Ref ID', { placeholder: 'e.g. 9999-1111' }),
  externalRefScheme: textField('External Ref Scheme', { placeholder: 'e.g. id_scheme' }),
  namespace: textField('Namespace', { placeholder: 'e.g. patients' }),
};

const CHECKS = [aqlFilterCheck(FIELDS)];

export function QueryEhrView({ links }: QueryEhrViewProps) {
  const { copiedLabel, copy } = useCopyToast();
  const form = useViewForm({
    fields: FIELDS,
    runAtMount: 'always',
    checks: CHECKS,
    request: (filters) => aqlQueryRequest(buildQueryEhrAql(filters), QUERY_EHR_FETCH_LIMIT),
  });
  return (
    <FormLayout
      form={form}
      labels={RUN_QUERY_LABELS}
      intro={<QueryFiltersIntro />}
      copiedLabel={copiedLabel}
      response={{
        showDiagnostics: false,
        getRowContextMenu: (row) =>
          queryEhrRowMenu(row, links, (text, label) => void copy(text, label)),
        onRowDoubleClick: (row) => openQueryEhrRow(row, links),
        enableCsvExport: true,
        csvFileName: 'ehr-query-results.csv',
      }}
    />
  );
}
