import { textField } from '../views/fieldKinds';
import { FilteredQueryView } from './FilteredQueryView';
import { buildQueryCompositionsAql, QUERY_COMPOSITIONS_FETCH_LIMIT } from './queryAql';
import {
  openQueryCompositionsRow,
  queryCompositionsRowMenu,
  type QueryCompositionsLinks,
} from './queryRowMenus';
import { ehrIdField } from './resourceFields';

export interface QueryCompositionsViewProps {
  initialEhrId?: string;
  links: QueryCompositionsLinks;
}

const FIELDS = {
  ehrId: ehrIdField({ required: false }),
  templateId: textField('Template Id', { placeholder: 'e.g. vital_signs.v1' }),
};

export function QueryCompositionsView({ initialEhrId, links }: QueryCompositionsViewProps) {
  return (
    <FilteredQueryView
      fields={FIELDS}
      initial={{ ehrId: initialEhrId }}
      aql={buildQueryCompositionsAql}
      fetch={QUERY_COMPOSITIONS_FETCH_LIMIT}
      rowMenu={(row, { copy, filter }) =>
        queryCompositionsRowMenu(row, links, copy, {
          filterByEhrId: (ehrId) => filter({ ehrId }),
          filterByTemplateId: (templateId) => filter({ templateId }),
        })
      }
      onRowOpen={(row) => openQueryCompositionsRow(row, links)}
      csvFileName="composition-query-results.csv"
    />
  );
}
