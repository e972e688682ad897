import { apiPath } from '../requests/apiPath';
import { GetEhrStatusButton } from './GetEhrStatusButton';
import { useEhrIdFromResponse } from './ehrIdFromResponse';
import { acceptTypeField, ehrIdField } from './fieldKinds';
import { LOOKUP_LABELS, ResourceView } from './ResourceView';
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
  const resolvedEhrId = useEhrIdFromResponse(
    form.runner.response,
    form.runner.status,
    form.runner.responseValue,
  );
  return (
    <ResourceView
      form={form}
      labels={LOOKUP_LABELS}
      panelFoot={<GetEhrStatusButton ehrId={resolvedEhrId} onGetEhrStatus={onGetEhrStatus} />}
    />
  );
}
