import { apiPath } from '../requests/apiPath';
import { acceptTypeField } from '../views/fieldKinds';
import { useViewForm } from '../views/useViewForm';
import { EhrLookupLayout } from './EhrLookupLayout';
import { ehrIdField } from './resourceFields';

export interface GetEhrByIdViewProps {
  initialEhrId?: string;
  onGetEhrStatus: (ehrId: string) => void;
}

const FIELDS = { ehrId: ehrIdField(), accept: acceptTypeField() };

export function GetEhrByIdView({ initialEhrId, onGetEhrStatus }: GetEhrByIdViewProps) {
  const form = useViewForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId },
    runAtMount: ['ehrId'],
    request: ({ ehrId, accept }) => ({ method: 'GET', path: apiPath`/ehr/${ehrId}`, accept }),
  });
  return <EhrLookupLayout form={form} onGetEhrStatus={onGetEhrStatus} />;
}
