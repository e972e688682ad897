import { apiPath } from '../requests/apiPath';
import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { ehrIdField, versionUidField } from './resourceFields';

const FIELDS = { ehrId: ehrIdField(), versionUid: versionUidField() };

export function GetEhrStatusByVersionIdView() {
  const form = useViewForm({
    fields: FIELDS,
    request: ({ ehrId, versionUid }) => ({
      method: 'GET',
      path: apiPath`/ehr/${ehrId}/ehr_status/${versionUid}`,
    }),
  });
  return <FormLayout form={form} labels={LOOKUP_LABELS} />;
}
