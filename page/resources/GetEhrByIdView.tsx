import { apiPath } from '../requests/apiPath';
import { EhrLookupView } from './EhrLookupView';
import { acceptTypeField, ehrIdField } from './fieldKinds';
import { useResourceForm } from './useResourceForm';

export interface GetEhrByIdViewProps {
  initialEhrId?: string;
  onGetEhrStatus: (ehrId: string) => void;
}

const FIELDS = { ehrId: ehrIdField(), accept: acceptTypeField() };

export function GetEhrByIdView({ initialEhrId, onGetEhrStatus }: GetEhrByIdViewProps) {
  const form = useResourceForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId },
    runAtMountWhen: ['ehrId'],
    request: ({ ehrId, accept }) => ({ method: 'GET', path: apiPath`/ehr/${ehrId}`, accept }),
  });
  return <EhrLookupView form={form} onGetEhrStatus={onGetEhrStatus} />;
}
