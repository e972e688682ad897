// The common shape of a resource view: the collapsible form panel at the left (fields, submit
// button with its busy label, one error line) and the result area at the right.
import type { ReactNode } from 'react';
import { Button } from '../components/Button';
import { ErrorLine } from '../components/ErrorLine';
import { FilterPanel } from '../components/FilterPanel';
import { ResponsePanel } from '../components/ResponsePanel';
import type { RequestRunner } from '../requests/useRequestRunner';
import type { FieldDefs } from './fieldKinds';
import { FormFields } from './FormFields';
import type { ResourceForm } from './useResourceForm';

export interface SubmitLabels {
  idle: string;
  busy: string;
}

export const LOOKUP_LABELS: SubmitLabels = { idle: 'Submit', busy: 'Loading...' };
export const CREATE_LABELS: SubmitLabels = { idle: 'Create', busy: 'Creating...' };
export const UPDATE_LABELS: SubmitLabels = { idle: 'Update', busy: 'Updating...' };
export const RUN_QUERY_LABELS: SubmitLabels = { idle: 'Run Query', busy: 'Running...' };

/** The runner's outcome in the shared response panel, and nothing else. */
export function RunnerResponse({ runner }: { runner: RequestRunner }) {
  return (
    <ResponsePanel
      status={runner.status}
      diagnostics={runner.diagnostics}
      response={runner.response}
      responseLanguage={runner.responseLanguage}
      responseValue={runner.responseValue}
    />
  );
}

export interface ResourceViewProps<F extends FieldDefs> {
  form: ResourceForm<F>;
  labels: SubmitLabels;
  /** Shown above the fields, e.g. a heading. */
  intro?: ReactNode;
  /** Replaces the fields as their description gives them, for forms with controls between fields. */
  fields?: ReactNode;
  /** Shown at the foot of the form panel, under the error line. */
  panelFoot?: ReactNode;
  /** The result area; the runner's response panel when absent. */
  children?: ReactNode;
}

export function ResourceView<F extends FieldDefs>({
  form,
  labels,
  intro,
  fields,
  panelFoot,
  children,
}: ResourceViewProps<F>) {
  const { runner } = form;
  return (
    // Side by side where both fit; in a narrow window the form stands above the result.
    <div className="@container flex min-h-0 flex-1 flex-col">
      <div className="mt-4 flex flex-1 flex-col gap-6 @3xl:min-h-0 @3xl:flex-row">
        <FilterPanel>
          {intro}
          <form className="flex flex-col gap-4" onSubmit={form.onSubmit}>
            {fields ?? <FormFields form={form} />}
            <Button type="submit" disabled={runner.loading}>
              {runner.loading ? labels.busy : labels.idle}
            </Button>
            <ErrorLine message={runner.errorLine} />
          </form>
          {panelFoot && <div className="mt-auto pt-6">{panelFoot}</div>}
        </FilterPanel>
        {/* A definite height in either layout: the viewers draw only the rows that fit. */}
        <div className="flex h-[30rem] min-w-0 shrink-0 flex-col @3xl:h-auto @3xl:min-h-0 @3xl:flex-1 @3xl:shrink">
          {children ?? <RunnerResponse runner={runner} />}
        </div>
      </div>
    </div>
  );
}
