import { DateTimeField } from '../components/DateTimeField';
import { SelectField } from '../components/SelectField';
import { TextField } from '../components/TextField';
import type { FieldSpecs } from './fieldKinds';
import { FieldCaption } from './FieldCaption';
import type { ResourceForm } from './useResourceForm';

export interface FormFieldsProps<F extends FieldSpecs> {
  form: ResourceForm<F>;
  /** The fields to show, in this order; all of them, in their declared order, when absent. */
  names?: readonly (keyof F & string)[];
}

/** The form's fields as its description gives them. */
export function FormFields<F extends FieldSpecs>({ form, names }: FormFieldsProps<F>) {
  const shown = names ?? (Object.keys(form.fields) as (keyof F & string)[]);
  return shown.map((name) => {
    const spec = form.fields[name];
    if (!spec) return null;
    const value = form.values[name];
    const onChange = (next: string) => form.setValue(name, next);
    const label = <FieldCaption label={spec.label} />;
    switch (spec.kind) {
      case 'text':
        return (
          <TextField
            key={name}
            label={label}
            value={value}
            onChange={onChange}
            placeholder={spec.placeholder}
            required={spec.required}
          />
        );
      case 'select':
        return (
          <SelectField
            key={name}
            label={label}
            value={value}
            onChange={onChange}
            options={[...spec.options]}
          />
        );
      case 'datetime':
        return <DateTimeField key={name} label={label} value={value} onChange={onChange} />;
    }
  });
}
