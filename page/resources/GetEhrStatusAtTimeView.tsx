import { apiPath } from '../requests/apiPath';
import { acceptTypeField } from '../views/fieldKinds';
import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { ehrIdField, versionTimeField } from './resourceFields';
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
  const form = useViewForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId },
    runAtMount: ['ehrId'],
    request: ({ ehrId, versionAtTime, accept }) => ({
      method: 'GET',
      path: apiPath`/ehr/${ehrId}/ehr_status`,
      query: { version_at_time: toVersionAtTime(versionAtTime) },
      accept,
    }),
  });
  return <FormLayout form={form} labels={LOOKUP_LABELS} />;
}
