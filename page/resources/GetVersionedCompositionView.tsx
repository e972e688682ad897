import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { compositionUidField, ehrIdField } from './resourceFields';
import { versionedCompositionPath } from './versionedCompositionPath';

export interface GetVersionedCompositionViewProps {
  initialEhrId?: string;
  initialCompositionUid?: string;
}

const FIELDS = { ehrId: ehrIdField(), compositionUid: compositionUidField() };

export function GetVersionedCompositionView({
  initialEhrId,
  initialCompositionUid,
}: GetVersionedCompositionViewProps) {
  const form = useViewForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId, compositionUid: initialCompositionUid },
    runAtMount: ['ehrId', 'compositionUid'],
    request: ({ ehrId, compositionUid }) => ({
      method: 'GET',
      path: versionedCompositionPath(ehrId, compositionUid),
    }),
  });
  return <FormLayout form={form} labels={LOOKUP_LABELS} />;
}
