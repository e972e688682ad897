import { DateTimeField } from '../components/DateTimeField';
import { SelectField } from '../components/SelectField';
import { TextField } from '../components/TextField';
import type { FieldDefs } from './fieldKinds';
import { FieldCaption } from './FieldCaption';
import type { ViewForm } from './useViewForm';

export interface FormFieldsProps<F extends FieldDefs> {
  form: ViewForm<F>;
  /** The fields to show, in this order; all of them, in their declared order, when absent. */
  names?: readonly (keyof F & string)[];
}

/** The form's fields as its description gives them. */
export function FormFields<F extends FieldDefs>({ form, names }: FormFieldsProps<F>) {
  const shown = names ?? (Object.keys(form.fields) as (keyof F & string)[]);
  return shown.map((name) => {
    const field = form.fields[name];
    if (!field) return null;
    const value = form.values[name];
    const onChange = (next: string) => form.setValue(name, next);
    const label = <FieldCaption label={field.label} />;
    switch (field.kind) {
      case 'text':
        return (
          <TextField
            key={name}
            label={label}
            value={value}
            onChange={onChange}
            placeholder={field.placeholder}
            required={field.required}
          />
        );
      case 'select':
        return (
          <SelectField
            key={name}
            label={label}
            value={value}
            onChange={onChange}
            options={[...field.options]}
          />
        );
      case 'datetime':
        return <DateTimeField key={name} label={label} value={value} onChange={onChange} />;
    }
  });
}
