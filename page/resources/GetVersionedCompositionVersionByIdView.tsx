import { apiPath } from '../requests/apiPath';
import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { compositionUidField, ehrIdField, versionUidField } from './resourceFields';
import { versionedCompositionPath } from './versionedCompositionPath';

export interface GetVersionedCompositionVersionByIdViewProps {
  initialEhrId?: string;
  initialCompositionUid?: string;
  initialVersionUid?: string;
}

const FIELDS = {
  ehrId: ehrIdField(),
  compositionUid: compositionUidField(),
  versionUid: versionUidField(),
};

export function GetVersionedCompositionVersionByIdView({
  initialEhrId,
  initialCompositionUid,
  initialVersionUid,
}: GetVersionedCompositionVersionByIdViewProps) {
  const form = useViewForm({
    fields: FIELDS,
    initial: {
      ehrId: initialEhrId,
      compositionUid: initialCompositionUid,
      versionUid: initialVersionUid,
    },
    runAtMount: ['ehrId', 'compositionUid', 'versionUid'],
    request: ({ ehrId, compositionUid, versionUid }) => ({
      method: 'GET',
      path: versionedCompositionPath(ehrId, compositionUid) + apiPath`/version/${versionUid}`,
    }),
  });
  return <FormLayout form={form} labels={LOOKUP_LABELS} />;
}
