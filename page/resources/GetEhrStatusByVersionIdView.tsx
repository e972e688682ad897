import { apiPath } from '../requests/apiPath';
import { ehrIdField, versionUidField } from './fieldKinds';
import { LOOKUP_LABELS, ResourceView } from './ResourceView';
import { useResourceForm } from './useResourceForm';

const FIELDS = { ehrId: ehrIdField(), versionUid: versionUidField() };

export function GetEhrStatusByVersionIdView() {
  const form = useResourceForm({
    fields: FIELDS,
    request: ({ ehrId, versionUid }) => ({
      method: 'GET',
      path: apiPath`/ehr/${ehrId}/ehr_status/${versionUid}`,
    }),
  });
  return <ResourceView form={form} labels={LOOKUP_LABELS} />;
}
