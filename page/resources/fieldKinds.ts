// The fields a resource view's form is made of, described as data so every view shows the
// same label, placeholder and requirement for the same kind of value.
import type { SelectOption } from '../components/SelectField';

export interface FieldLabel {
  text: string;
  /** Shown after the text in lighter type, e.g. "(optional)". */
  note?: string;
}

export type FieldDef =
  | { kind: 'text'; label: FieldLabel; placeholder?: string; required: boolean }
  | { kind: 'select'; label: FieldLabel; options: readonly SelectOption[]; initial: string }
  | { kind: 'datetime'; label: FieldLabel };

/** A form's fields by name, in the order they are shown. */
export type FieldDefs = Record<string, FieldDef>;

/** One text per field; a select holds its option's value, a date-time field its local text. */
export type FormValues<F extends FieldDefs> = { [K in keyof F]: string };

export const EHR_ID_PLACEHOLDER = 'e.g. 7d44b88c-4199-4bad-97dc-d78268e01398';
export const COMPOSITION_UID_PLACEHOLDER = 'e.g. 8849182c-82ad-4088-a07f-48ead4180515';
export const VERSION_UID_PLACEHOLDER =
  'e.g. 8849182c-82ad-4088-a07f-48ead4180515::cdr.example.org::1';

export const JSON_TYPE = 'application/json';
export const XML_TYPE = 'application/xml';

/** Options shown by their own values. */
export function optionsOf(values: readonly string[]): SelectOption[] {
  return values.map((value) => ({ value, label: value }));
}

export function textField(
  text: string,
  options: { placeholder?: string; required?: boolean; note?: string } = {},
): FieldDef {
  return {
    kind: 'text',
    label: { text, note: options.note },
    placeholder: options.placeholder,
    required: options.required ?? false,
  };
}

/** A selection of values shown as themselves; the first is the initial one. */
export function selectField(text: string, values: readonly [string, ...string[]]): FieldDef {
  return { kind: 'select', label: { text }, options: optionsOf(values), initial: values[0] };
}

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

export function acceptTypeField(): FieldDef {
  return selectField('Accept Header', [JSON_TYPE, XML_TYPE]);
}

export function versionTimeField(): FieldDef {
  return { kind: 'datetime', label: { text: 'Version At Time', note: '(optional)' } };
}

/** The values a form starts with: the given initial ones, else empty texts and first options. */
export function initialValues<F extends FieldDefs>(
  fields: F,
  initial: Partial<Record<keyof F, string | undefined>> = {},
): FormValues<F> {
  const values = {} as Record<string, string>;
  for (const [name, field] of Object.entries(fields)) {
    const given = initial[name as keyof F];
    values[name] = given ?? (field.kind === 'select' ? field.initial : '');
  }
  return values as FormValues<F>;
}
