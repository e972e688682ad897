// The fields a view's form is made of, described as data so every view shows the same label,
// placeholder and requirement for the same kind of value.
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

/** Values handed to a form from outside: absent ones leave the field as it is. */
export type PartialValues<F extends FieldDefs> = Partial<Record<keyof F, string | undefined>>;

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

export function dateTimeField(text: string, note?: string): FieldDef {
  return { kind: 'datetime', label: { text, note } };
}

/** "Accept Header": JSON first, or XML. */
export function acceptTypeField(): FieldDef {
  return selectField('Accept Header', [JSON_TYPE, XML_TYPE]);
}

/** The given values without their absent members. */
export function givenValues<F extends FieldDefs>(
  values: PartialValues<F> | undefined,
): Partial<FormValues<F>> {
  const given: Partial<Record<keyof F, string>> = {};
  for (const [name, value] of Object.entries(values ?? {})) {
    if (typeof value === 'string') given[name as keyof F] = value;
  }
  return given as Partial<FormValues<F>>;
}

/** The values a form starts with: the given initial ones, else empty texts and first options. */
export function initialValues<F extends FieldDefs>(
  fields: F,
  initial?: PartialValues<F>,
): FormValues<F> {
  const given = givenValues(initial);
  const values = {} as Record<string, string>;
  for (const [name, field] of Object.entries(fields)) {
    values[name] = given[name as keyof F] ?? (field.kind === 'select' ? field.initial : '');
  }
  return values as FormValues<F>;
}
