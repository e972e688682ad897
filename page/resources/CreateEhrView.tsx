import { CreateEhrForm } from './CreateEhrForm';
import { ehrStatusFormatField } from './ehrStatusFormat';

const FIELDS = { format: ehrStatusFormatField() };

export function CreateEhrView() {
  return <CreateEhrForm fields={FIELDS} method="POST" path={() => '/ehr'} />;
}
