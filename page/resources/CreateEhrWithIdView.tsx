import { apiPath } from '../requests/apiPath';
import { EhrCreationView } from './EhrCreationView';
import { ehrStatusFormatField } from './ehrStatusFormat';
import { ehrIdField } from './resourceFields';

const FIELDS = { ehrId: ehrIdField(), format: ehrStatusFormatField() };

export function CreateEhrWithIdView() {
  return (
    <EhrCreationView
      fields={FIELDS}
      method="PUT"
      path={({ ehrId }) => apiPath`/ehr/${ehrId.trim()}`}
    />
  );
}
