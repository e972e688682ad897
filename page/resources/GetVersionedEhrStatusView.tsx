import { apiPath } from '../requests/apiPath';
import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { ehrIdField } from './resourceFields';

export interface GetVersionedEhrStatusViewProps {
  initialEhrId?: string;
}

const FIELDS = { ehrId: ehrIdField() };

export function GetVersionedEhrStatusView({ initialEhrId }: GetVersionedEhrStatusViewProps) {
  const form = useViewForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId },
    runAtMount: ['ehrId'],
    request: ({ ehrId }) => ({ method: 'GET', path: apiPath`/ehr/${ehrId}/versioned_ehr_status` }),
  });
  return <FormLayout form={form} labels={LOOKUP_LABELS} />;
}
