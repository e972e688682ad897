import { apiPath } from '../requests/apiPath';
import { ehrIdField, versionTimeField } from './fieldKinds';
import { LOOKUP_LABELS, ResourceView } from './ResourceView';
import { useResourceForm } from './useResourceForm';
import { toLocalDateTimeInput, toVersionAtTime } from './versionTime';

export interface GetVersionedEhrStatusVersionAtTimeViewProps {
  initialEhrId?: string;
  /** A commit time as the server wrote it; shown to the second in local time. */
  initialVersionAtTime?: string;
}

const FIELDS = { ehrId: ehrIdField(), versionAtTime: versionTimeField() };

export function GetVersionedEhrStatusVersionAtTimeView({
  initialEhrId,
  initialVersionAtTime,
}: GetVersionedEhrStatusVersionAtTimeViewProps) {
  const form = useResourceForm({
    fields: FIELDS,
    initial: {
      ehrId: initialEhrId,
      versionAtTime:
        initialVersionAtTime === undefined ? undefined : toLocalDateTimeInput(initialVersionAtTime),
    },
    runAtMountWhen: ['ehrId'],
    request: ({ ehrId, versionAtTime }) => ({
      method: 'GET',
      path: apiPath`/ehr/${ehrId}/versioned_ehr_status/version`,
      query: { version_at_time: toVersionAtTime(versionAtTime) },
    }),
  });
  return <ResourceView form={form} labels={LOOKUP_LABELS} />;
}
