import { useCopyToast } from '../components/useCopyToast';
import { textField } from '../views/fieldKinds';
import { FormLayout } from '../views/FormLayout';
import { RUN_QUERY_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import {
  aqlQueryRequest,
  buildQueryCompositionsAql,
  QUERY_COMPOSITIONS_FETCH_LIMIT,
} from './queryAql';
import { aqlFilterCheck, QueryFiltersIntro } from './queryFilters';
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

const CHECKS = [aqlFilterCheck(FIELDS)];

export function QueryCompositionsView({ initialEhrId, links }: QueryCompositionsViewProps) {
  const { copiedLabel, copy } = useCopyToast();
  const form = useViewForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId },
    runAtMount: 'always',
    checks: CHECKS,
    request: (filters) =>
      aqlQueryRequest(buildQueryCompositionsAql(filters), QUERY_COMPOSITIONS_FETCH_LIMIT),
  });
  // A row's filter runs at once with its value; the other filter keeps its current text.
  const filters = {
    filterByEhrId: (ehrId: string) => form.submit({ ehrId }),
    filterByTemplateId: (templateId: string) => form.submit({ templateId }),
  };
  return (
    <FormLayout
      form={form}
      labels={RUN_QUERY_LABELS}
      intro={<QueryFiltersIntro />}
      copiedLabel={copiedLabel}
      response={{
        showDiagnostics: false,
        getRowContextMenu: (row) =>
          queryCompositionsRowMenu(row, links, (text, label) => void copy(text, label), filters),
        onRowDoubleClick: (row) => openQueryCompositionsRow(row, links),
        enableCsvExport: true,
        csvFileName: 'composition-query-results.csv',
      }}
    />
  );
}
