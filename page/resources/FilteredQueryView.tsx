// The shape of Query EHR and Query Compositions: filter fields whose values go into an AQL query
// as literals, run at mount and on submit; the rows with their menu, double-click and CSV export.
import type { ContextMenuItem } from '../components/ContextMenu';
import type { RowRecord } from '../components/displayList';
import { useCopyToast } from '../components/useCopyToast';
import type { FieldDefs, FormValues, PartialValues } from '../views/fieldKinds';
import { FormLayout } from '../views/FormLayout';
import { RUN_QUERY_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { aqlQueryRequest } from './queryAql';
import { aqlFilterCheck, QueryFiltersIntro } from './queryFilters';

/** What a row's menu may do: copy with a notice, and run the list again with new filters. */
export interface RowActions<F extends FieldDefs> {
  copy: (text: string, label: string) => void;
  filter: (filters: PartialValues<F>) => void;
}

export interface FilteredQueryViewProps<F extends FieldDefs> {
  fields: F;
  initial?: PartialValues<F>;
  aql: (filters: FormValues<F>) => string;
  /** The most rows asked for. */
  fetch: number;
  rowMenu: (row: RowRecord, actions: RowActions<F>) => ContextMenuItem[];
  onRowOpen: (row: RowRecord) => void;
  csvFileName: string;
}

export function FilteredQueryView<F extends FieldDefs>({
  fields,
  initial,
  aql,
  fetch,
  rowMenu,
  onRowOpen,
  csvFileName,
}: FilteredQueryViewProps<F>) {
  const { copiedLabel, copy } = useCopyToast();
  const form = useViewForm({
    fields,
    initial,
    runAtMount: 'always',
    checks: [aqlFilterCheck(fields)],
    request: (filters) => aqlQueryRequest(aql(filters), fetch),
  });
  // A row's filter runs at once with its value; the other filters keep their current text.
  const actions: RowActions<F> = {
    copy: (text, label) => void copy(text, label),
    filter: form.submit,
  };
  return (
    <FormLayout
      form={form}
      labels={RUN_QUERY_LABELS}
      intro={<QueryFiltersIntro />}
      copiedLabel={copiedLabel}
      response={{
        showDiagnostics: false,
        getRowContextMenu: (row) => rowMenu(row, actions),
        onRowDoubleClick: onRowOpen,
        enableCsvExport: true,
        csvFileName,
      }}
    />
  );
}
