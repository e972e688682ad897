// A lookup that answers an EHR: under its form, a button opens the EHR_STATUS of the EHR it found.
import type { FieldDefs } from '../views/fieldKinds';
import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import type { ViewForm } from '../views/useViewForm';
import { useEhrIdFromResponse } from './ehrIdFromResponse';
import { GetEhrStatusButton } from './GetEhrStatusButton';

export interface EhrLookupLayoutProps<F extends FieldDefs> {
  form: ViewForm<F>;
  onGetEhrStatus: (ehrId: string) => void;
}

export function EhrLookupLayout<F extends FieldDefs>({
  form,
  onGetEhrStatus,
}: EhrLookupLayoutProps<F>) {
  const { response, status, responseValue } = form.runner;
  const resolvedEhrId = useEhrIdFromResponse(response, status, responseValue);
  return (
    <FormLayout
      form={form}
      labels={LOOKUP_LABELS}
      panelFoot={<GetEhrStatusButton ehrId={resolvedEhrId} onGetEhrStatus={onGetEhrStatus} />}
    />
  );
}
