// The field kinds of the openEHR resource views: the same label, placeholder and requirement for
// the same kind of id everywhere.
import { dateTimeField, textField, type FieldDef } from '../views/fieldKinds';

export const EHR_ID_PLACEHOLDER = 'e.g. 7d44b88c-4199-4bad-97dc-d78268e01398';
export const COMPOSITION_UID_PLACEHOLDER = 'e.g. 8849182c-82ad-4088-a07f-48ead4180515';
export const VERSION_UID_PLACEHOLDER =
  'e.g. 8849182c-82ad-4088-a07f-48ead4180515::cdr.example.org::1';

export function ehrIdField(options: { required?: boolean } = {}): FieldDef {
  return textField('EHR Id', {
    placeholder: EHR_ID_PLACEHOLDER,
    required: options.required ?? true,
  });
}

export function compositionUidField(): FieldDef {
  return textField('Composition Uid', { placeholder: COMPOSITION_UID_PLACEHOLDER, required: true });
}

export function versionUidField(text = 'Version Uid', note?: string): FieldDef {
  return textField(text, { placeholder: VERSION_UID_PLACEHOLDER, required: true, note });
}

export function versionTimeField(): FieldDef {
  return dateTimeField('Version At Time', '(optional)');
}
