import { EhrCreationView } from './EhrCreationView';
import { ehrStatusFormatField } from './ehrStatusFormat';

const FIELDS = { format: ehrStatusFormatField() };

export function CreateEhrView() {
  return <EhrCreationView fields={FIELDS} method="POST" path={() => '/ehr'} />;
}
