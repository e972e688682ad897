import { apiPath } from '../requests/apiPath';
import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { ehrIdField, versionTimeField } from './resourceFields';
import { toLocalDateTimeInput, toVersionAtTime } from './versionTime';

export interface GetVersionedEhrStatusVersionAtTimeViewProps {
  initialEhrId?: string;
  /** A commit time as the server wrote it; shown in local time, its fraction kept (`toLocalDateTimeInput`). */
  initialVersionAtTime?: string;
}

const FIELDS = { ehrId: ehrIdField(), versionAtTime: versionTimeField() };

export function GetVersionedEhrStatusVersionAtTimeView({
  initialEhrId,
  initialVersionAtTime,
}: GetVersionedEhrStatusVersionAtTimeViewProps) {
  const form = useViewForm({
    fields: FIELDS,
    initial: {
      ehrId: initialEhrId,
      versionAtTime:
        initialVersionAtTime === undefined ? undefined : toLocalDateTimeInput(initialVersionAtTime),
    },
    runAtMount: ['ehrId'],
    request: ({ ehrId, versionAtTime }) => ({
      method: 'GET',
      path: apiPath`/ehr/${ehrId}/versioned_ehr_status/version`,
      query: { version_at_time: toVersionAtTime(versionAtTime) },
    }),
  });
  return <FormLayout form={form} labels={LOOKUP_LABELS} />;
}
