import { apiPath } from '../requests/apiPath';
import { ehrIdField, versionUidField } from './fieldKinds';
import { LOOKUP_LABELS, ResourceView } from './ResourceView';
import { useResourceForm } from './useResourceForm';

export interface GetVersionedEhrStatusVersionByIdViewProps {
  initialEhrId?: string;
  initialVersionUid?: string;
}

const FIELDS = { ehrId: ehrIdField(), versionUid: versionUidField() };

export function GetVersionedEhrStatusVersionByIdView({
  initialEhrId,
  initialVersionUid,
}: GetVersionedEhrStatusVersionByIdViewProps) {
  const form = useResourceForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId, versionUid: initialVersionUid },
    runAtMountWhen: ['ehrId', 'versionUid'],
    request: ({ ehrId, versionUid }) => ({
      method: 'GET',
      path: apiPath`/ehr/${ehrId}/versioned_ehr_status/version/${versionUid}`,
    }),
  });
  return <ResourceView form={form} labels={LOOKUP_LABELS} />;
}
