import { apiPath } from '../requests/apiPath';
import { acceptTypeField, ehrIdField, versionTimeField } from './fieldKinds';
import { LOOKUP_LABELS, ResourceView } from './ResourceView';
import { useResourceForm } from './useResourceForm';
import { toVersionAtTime } from './versionTime';

export interface GetEhrStatusAtTimeViewProps {
  initialEhrId?: string;
}

const FIELDS = {
  ehrId: ehrIdField(),
  versionAtTime: versionTimeField(),
  accept: acceptTypeField(),
};

export function GetEhrStatusAtTimeView({ initialEhrId }: GetEhrStatusAtTimeViewProps) {
  const form = useResourceForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId },
    runAtMountWhen: ['ehrId'],
    request: ({ ehrId, versionAtTime, accept }) => ({
      method: 'GET',
      path: apiPath`/ehr/${ehrId}/ehr_status`,
      query: { version_at_time: toVersionAtTime(versionAtTime) },
      accept,
    }),
  });
  return <ResourceView form={form} labels={LOOKUP_LABELS} />;
}
