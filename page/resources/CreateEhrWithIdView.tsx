import { apiPath } from '../requests/apiPath';
import { CreateEhrForm } from './CreateEhrForm';
import { ehrStatusFormatField } from './ehrStatusFormat';
import { ehrIdField } from './fieldKinds';

const FIELDS = { ehrId: ehrIdField(), format: ehrStatusFormatField() };

export function CreateEhrWithIdView() {
  return (
    <CreateEhrForm
      fields={FIELDS}
      method="PUT"
      path={({ ehrId }) => apiPath`/ehr/${ehrId.trim()}`}
    />
  );
}
