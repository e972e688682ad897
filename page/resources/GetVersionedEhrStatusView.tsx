import { apiPath } from '../requests/apiPath';
import { ehrIdField } from './fieldKinds';
import { LOOKUP_LABELS, ResourceView } from './ResourceView';
import { useResourceForm } from './useResourceForm';

export interface GetVersionedEhrStatusViewProps {
  initialEhrId?: string;
}

const FIELDS = { ehrId: ehrIdField() };

export function GetVersionedEhrStatusView({ initialEhrId }: GetVersionedEhrStatusViewProps) {
  const form = useResourceForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId },
    runAtMountWhen: ['ehrId'],
    request: ({ ehrId }) => ({ method: 'GET', path: apiPath`/ehr/${ehrId}/versioned_ehr_status` }),
  });
  return <ResourceView form={form} labels={LOOKUP_LABELS} />;
}
