import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { compositionFormatField } from './compositionFormat';
import { getCompositionAtTimeRequest } from './compositionRequests';
import { compositionUidField, ehrIdField, versionTimeField } from './resourceFields';

export interface GetCompositionAtTimeViewProps {
  initialEhrId?: string;
  initialCompositionUid?: string;
}

const FIELDS = {
  ehrId: ehrIdField(),
  compositionUid: compositionUidField(),
  versionAtTime: versionTimeField(),
  format: compositionFormatField('FLAT'),
};

export function GetCompositionAtTimeView({
  initialEhrId,
  initialCompositionUid,
}: GetCompositionAtTimeViewProps) {
  const form = useViewForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId, compositionUid: initialCompositionUid },
    runAtMount: ['ehrId', 'compositionUid'],
    request: getCompositionAtTimeRequest,
  });
  return <FormLayout form={form} labels={LOOKUP_LABELS} />;
}
