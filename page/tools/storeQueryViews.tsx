// Storing a query under a name, or under a name and a version: the AQL editor beside the form.
import type { RunOptions } from '../requests/useRequestRunner';
import {
  AQL_DOCUMENT,
  AQL_FILE_TYPES,
  DOCUMENT_TAB,
  DOCUMENT_TABS,
  type DocumentKind,
} from '../views/documentKinds';
import type { FieldDefs, FormValues } from '../views/fieldKinds';
import { DocumentLayout } from '../views/DocumentLayout';
import { useDocumentForm } from '../views/useDocumentForm';
import { refuse } from '../views/useViewForm';
import { EMPTY_QUERY_MESSAGE, storeQueryRequest } from './storedQueryRequests';
import { QUERY_NAME_FIELD, QUERY_VERSION_FIELD, STORE_LABELS } from './toolFields';

const AQL_KIND: DocumentKind = {
  tabLabel: 'Query',
  cardLabel: { text: 'AQL' },
  placeholder: 'Paste the AQL query here, or choose a file below',
  fileTypes: AQL_FILE_TYPES,
};

interface StoreQueryProps<F extends FieldDefs> {
  fields: F;
  request: (values: FormValues<F>, aql: string) => RunOptions;
}

function StoreQuery<F extends FieldDefs>({ fields, request }: StoreQueryProps<F>) {
  const form = useDocumentForm({
    fields,
    tabs: DOCUMENT_TABS,
    checks: [(_, aql) => (aql.trim() === '' ? refuse(EMPTY_QUERY_MESSAGE, DOCUMENT_TAB) : null)],
    request,
  });
  return <DocumentLayout form={form} labels={STORE_LABELS} kind={AQL_KIND} format={AQL_DOCUMENT} />;
}

const NAME_FIELDS = { name: QUERY_NAME_FIELD };
const VERSION_FIELDS = { name: QUERY_NAME_FIELD, version: QUERY_VERSION_FIELD };

export function StoreQueryView() {
  return (
    <StoreQuery
      fields={NAME_FIELDS}
      request={({ name }, aql) => storeQueryRequest(name, null, aql)}
    />
  );
}

export function StoreQueryVersionView() {
  return (
    <StoreQuery
      fields={VERSION_FIELDS}
      request={({ name, version }, aql) => storeQueryRequest(name, version, aql)}
    />
  );
}
