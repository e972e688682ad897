// What the two query lists share in their forms: the heading above the filters and the check
// that keeps every filter value a plain string literal.
import type { FieldDefs } from '../views/fieldKinds';
import { refuse, type FormCheck } from '../views/useViewForm';
import { filterValueError } from './queryAql';

export function QueryFiltersIntro() {
  return (
    <div className="mb-4">
      <h2 className="text-sm font-semibold text-gray-800 dark:text-gray-100">Filters</h2>
      <p className="mt-1 text-xs text-gray-500 dark:text-gray-400">
        Leave a field blank to match any value.
      </p>
    </div>
  );
}

/** Refuses the first field, in form order, whose value cannot go into the query as it is. */
export function aqlFilterCheck<F extends FieldDefs>(fields: F): FormCheck<F> {
  return (values) => {
    for (const name of Object.keys(fields) as (keyof F & string)[]) {
      const field = fields[name];
      const error = field && filterValueError(field.label.text, values[name]);
      if (error) return refuse(error);
    }
    return null;
  };
}
