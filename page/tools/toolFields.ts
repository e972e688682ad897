// The fields of the template and stored-query forms.
import { selectField, textField } from '../views/fieldKinds';
import type { SubmitLabels } from '../views/submitLabels';
import { COMPOSITION_FORMATS } from './templateRequests';

export const TEMPLATE_ID_FIELD = textField('Template Id', {
  placeholder: 'e.g. Vital Signs Encounter',
  required: true,
});
export const COMPOSITION_FORMAT_FIELD = selectField('Composition Format', COMPOSITION_FORMATS);

export const QUERY_NAME_FIELD = textField('Qualified Query Name', {
  placeholder: 'e.g. org.example::my_query',
  required: true,
});
export const QUERY_VERSION_FIELD = textField('Version', {
  placeholder: 'e.g. 1.0.0',
  required: true,
});

export const UPLOAD_LABELS: SubmitLabels = { idle: 'Upload', busy: 'Uploading...' };
export const STORE_LABELS: SubmitLabels = { idle: 'Store', busy: 'Storing...' };
export const RETRIEVE_LABELS: SubmitLabels = { idle: 'Retrieve', busy: 'Retrieving...' };
