import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { compositionUidField, ehrIdField, versionTimeField } from './resourceFields';
import { versionedCompositionPath } from './versionedCompositionPath';
import { toLocalDateTimeInput, toVersionAtTime } from './versionTime';

export interface GetVersionedCompositionVersionAtTimeViewProps {
  initialEhrId?: string;
  initialCompositionUid?: string;
  /** A commit time as the server wrote it; shown in local time, its fraction kept (`toLocalDateTimeInput`). */
  initialVersionAtTime?: string;
}

const FIELDS = {
  ehrId: ehrIdField(),
  compositionUid: compositionUidField(),
  versionAtTime: versionTimeField(),
};

export function GetVersionedCompositionVersionAtTimeView({
  initialEhrId,
  initialCompositionUid,
  initialVersionAtTime,
}: GetVersionedCompositionVersionAtTimeViewProps) {
  const form = useViewForm({
    fields: FIELDS,
    initial: {
      ehrId: initialEhrId,
      compositionUid: initialCompositionUid,
      versionAtTime: toLocalDateTimeInput(initialVersionAtTime ?? ''),
    },
    runAtMount: ['ehrId', 'compositionUid'],
    request: ({ ehrId, compositionUid, versionAtTime }) => ({
      method: 'GET',
      path: `${versionedCompositionPath(ehrId, compositionUid)}/version`,
      query: { version_at_time: toVersionAtTime(versionAtTime) },
    }),
  });
  return <FormLayout form={form} labels={LOOKUP_LABELS} />;
}
