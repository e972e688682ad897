// The common shape of a view with a form: the collapsible form panel at the left (fields, submit
// button with its busy label, one error line) and the result area at the right.
import type { ReactNode } from 'react';
import { Button } from '../components/Button';
import { CopyToast } from '../components/CopyToast';
import { ErrorLine } from '../components/ErrorLine';
import { FilterPanel } from '../components/FilterPanel';
import { ResponseArea, type ResponseOptions } from '../components/ResponseArea';
import type { FieldDefs } from './fieldKinds';
import { FormFields } from './FormFields';
import type { SubmitLabels } from './submitLabels';
import type { ViewForm } from './useViewForm';

export interface FormLayoutProps<F extends FieldDefs> {
  form: ViewForm<F>;
  labels: SubmitLabels;
  /** Shown above the fields, e.g. a heading. */
  intro?: ReactNode;
  /** Replaces the fields as their description gives them, for forms with controls between fields. */
  fields?: ReactNode;
  /** Shown under the submit button, above the error line, e.g. a second button. */
  actions?: ReactNode;
  /** Shown at the foot of the form panel, under the error line. */
  panelFoot?: ReactNode;
  /** Options of the response panel in the result area. */
  response?: ResponseOptions;
  /** The label of the view's last copy while its notice shows (`useCopyToast`). */
  copiedLabel?: string | null;
  /** The result area; the response panel of the form's runner when absent. */
  children?: ReactNode;
}

// Two columns from a narrow width on, so that a submitted request's status and first lines show
// beside the form in the default window; the form column widens with the view.
const FORM_COLUMN =
  'w-full @lg:min-h-0 @lg:w-60 @lg:overflow-y-auto @3xl:w-72 @5xl:w-full @5xl:max-w-sm';

export function FormLayout<F extends FieldDefs>({
  form,
  labels,
  intro,
  fields,
  actions,
  panelFoot,
  response,
  copiedLabel,
  children,
}: FormLayoutProps<F>) {
  const { runner } = form;
  return (
    <div className="@container flex min-h-0 flex-1 flex-col">
      <div className="mt-4 flex flex-1 flex-col gap-4 @lg:min-h-0 @lg:flex-row @3xl:gap-6">
        <FilterPanel className={FORM_COLUMN}>
          {intro}
          <form className="flex flex-col gap-4" onSubmit={form.onSubmit}>
            {fields ?? <FormFields form={form} />}
            <Button type="submit" disabled={runner.loading}>
              {runner.loading ? labels.busy : labels.idle}
            </Button>
            {actions}
            <ErrorLine message={runner.errorLine} />
          </form>
          {panelFoot && <div className="mt-auto pt-6">{panelFoot}</div>}
        </FilterPanel>
        {/* A definite height in either layout: the viewers draw only the rows that fit. */}
        <div className="flex h-[30rem] min-w-0 shrink-0 flex-col @lg:h-auto @lg:min-h-0 @lg:flex-1 @lg:shrink">
          {children ?? <ResponseArea state={runner} options={response} />}
        </div>
      </div>
      <CopyToast label={copiedLabel} />
    </div>
  );
}
