// Both ways of creating an EHR: the same EHR_STATUS editor and request, told apart only by
// their fields and the method and path they send to.
import { DOCUMENT_TABS } from '../views/documentKinds';
import { DocumentLayout } from '../views/DocumentLayout';
import type { FieldDef, FieldDefs, FormValues } from '../views/fieldKinds';
import { CREATE_LABELS } from '../views/submitLabels';
import { useDocumentForm } from '../views/useDocumentForm';
import { createEhrRequest } from './createEhrRequest';
import { CREATE_EHR_STATUS_DOCUMENT } from './ehrStatusDocument';
import { ehrStatusDocumentFormat } from './ehrStatusFormat';

interface EhrCreationViewProps<F extends FieldDefs & { format: FieldDef }> {
  fields: F;
  method: 'POST' | 'PUT';
  path: (values: FormValues<F>) => string;
}

export function EhrCreationView<F extends FieldDefs & { format: FieldDef }>({
  fields,
  method,
  path,
}: EhrCreationViewProps<F>) {
  const form = useDocumentForm({
    fields,
    tabs: DOCUMENT_TABS,
    request: (values, status) => createEhrRequest(method, path(values), values.format, status),
  });
  return (
    <DocumentLayout
      form={form}
      labels={CREATE_LABELS}
      kind={CREATE_EHR_STATUS_DOCUMENT}
      format={ehrStatusDocumentFormat(form.values.format)}
    />
  );
}
