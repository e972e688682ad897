// A lookup that answers an EHR: under its form, a button opens the EHR_STATUS of the EHR it found.
import { GetEhrStatusButton } from './GetEhrStatusButton';
import { useEhrIdFromResponse } from './ehrIdFromResponse';
import type { FieldDefs } from './fieldKinds';
import { LOOKUP_LABELS, ResourceView } from './ResourceView';
import type { ResourceForm } from './useResourceForm';

export interface EhrLookupViewProps<F extends FieldDefs> {
  form: ResourceForm<F>;
  onGetEhrStatus: (ehrId: string) => void;
}

export function EhrLookupView<F extends FieldDefs>({
  form,
  onGetEhrStatus,
}: EhrLookupViewProps<F>) {
  const resolvedEhrId = useEhrIdFromResponse(
    form.runner.response,
    form.runner.status,
    form.runner.responseValue,
  );
  return (
    <ResourceView
      form={form}
      labels={LOOKUP_LABELS}
      panelFoot={<GetEhrStatusButton ehrId={resolvedEhrId} onGetEhrStatus={onGetEhrStatus} />}
    />
  );
}
