import { textField } from '../views/fieldKinds';
import { FilteredQueryView } from './FilteredQueryView';
import { buildQueryEhrAql, QUERY_EHR_FETCH_LIMIT } from './queryAql';
import { openQueryEhrRow, queryEhrRowMenu, type QueryEhrLinks } from './queryRowMenus';

export interface QueryEhrViewProps {
  links: QueryEhrLinks;
}

const FIELDS = {
  externalRefId: textField('External Ref ID', { placeholder: 'e.g. 9999-1111' }),
  externalRefScheme: textField('External Ref Scheme', { placeholder: 'e.g. id_scheme' }),
  namespace: textField('Namespace', { placeholder: 'e.g. patients' }),
};

export function QueryEhrView({ links }: QueryEhrViewProps) {
  return (
    <FilteredQueryView
      fields={FIELDS}
      aql={buildQueryEhrAql}
      fetch={QUERY_EHR_FETCH_LIMIT}
      rowMenu={(row, { copy }) => queryEhrRowMenu(row, links, copy)}
      onRowOpen={(row) => openQueryEhrRow(row, links)}
      csvFileName="ehr-query-results.csv"
    />
  );
}
