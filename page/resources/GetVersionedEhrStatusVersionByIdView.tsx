import { apiPath } from '../requests/apiPath';
import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { ehrIdField, versionUidField } from './resourceFields';

export interface GetVersionedEhrStatusVersionByIdViewProps {
  initialEhrId?: string;
  initialVersionUid?: string;
}

const FIELDS = { ehrId: ehrIdField(), versionUid: versionUidField() };

export function GetVersionedEhrStatusVersionByIdView({
  initialEhrId,
  initialVersionUid,
}: GetVersionedEhrStatusVersionByIdViewProps) {
  const form = useViewForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId, versionUid: initialVersionUid },
    runAtMount: ['ehrId', 'versionUid'],
    request: ({ ehrId, versionUid }) => ({
      method: 'GET',
      path: apiPath`/ehr/${ehrId}/versioned_ehr_status/version/${versionUid}`,
    }),
  });
  return <FormLayout form={form} labels={LOOKUP_LABELS} />;
}
