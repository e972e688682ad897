// The state and submission of a view's form: its values, its runner, its checks, its tabs and
// the one run at mount.
import { useState, type FormEvent } from 'react';
import {
  useRequestRunner,
  type RequestRunner,
  type RunOptions,
} from '../requests/useRequestRunner';
import {
  givenValues,
  initialValues,
  type FieldDefs,
  type FormValues,
  type PartialValues,
} from './fieldKinds';
import { useOnceAtMount } from './useOnceAtMount';

/** What a failing check answers: its text for the error line, and the tab that shows the cause. */
export interface FormRefusal {
  formError: string;
  tab?: string;
}

export function refuse(formError: string, tab?: string): FormRefusal {
  return tab === undefined ? { formError } : { formError, tab };
}

/** One of a view's checks: a refusal stops the submission, null lets it go on. */
export type FormCheck<F extends FieldDefs> = (values: FormValues<F>) => FormRefusal | null;

/** The tabs of a view's result area. */
export interface FormTabs {
  /** Shown when the view opens. */
  first: string;
  /** Shown once a request has been sent; the tab stays when the runner refuses. */
  afterRun?: string;
}

export interface ViewFormOptions<F extends FieldDefs> {
  fields: F;
  /** Read once, when the view is created; later changes leave the fields alone. */
  initial?: PartialValues<F>;
  /**
   * The one submission right after mounting, without the required-field check: 'always', or
   * when every one of the named initial values is non-empty.
   */
  runAtMount?: 'always' | readonly (keyof F)[];
  /** Run in order before the request; the first refusal is shown and nothing is sent. */
  checks?: readonly FormCheck<F>[];
  request: (values: FormValues<F>) => RunOptions;
  tabs?: FormTabs;
  /** Told when a submission has passed its checks, just before its request is run. */
  beforeRun?: (values: FormValues<F>) => void;
  /** Told, once the run has ended, whether a submission was sent (true) or refused by the runner (false), and its values. */
  onRun?: (sent: boolean, values: FormValues<F>) => void;
  /** A runner made by the view itself, when something else must share it. */
  runner?: RequestRunner;
}

export interface ViewForm<F extends FieldDefs> {
  fields: F;
  values: FormValues<F>;
  setValue: (name: keyof F, value: string) => void;
  runner: RequestRunner;
  /** The current tab of the result area; null for a view without tabs. */
  tab: string | null;
  setTab: (tab: string) => void;
  /**
   * Submits from code, without the required-field check. Given values are used at once and
   * shown in their fields too; the others are taken from the fields.
   */
  submit: (overrides?: PartialValues<F>) => void;
  /** The form element's submit handler; the required-field check has already passed. */
  onSubmit: (event: FormEvent<HTMLFormElement>) => void;
}

function runsAtMount<F extends FieldDefs>(
  rule: ViewFormOptions<F>['runAtMount'],
  initial: PartialValues<F> | undefined,
): boolean {
  if (rule === 'always') return true;
  return !!rule?.length && rule.every((name) => !!initial?.[name]);
}

export function useViewForm<F extends FieldDefs>(options: ViewFormOptions<F>): ViewForm<F> {
  const { fields, initial, checks, request, tabs, beforeRun, onRun } = options;
  const ownRunner = useRequestRunner();
  const runner = options.runner ?? ownRunner;
  const [values, setValues] = useState(() => initialValues(fields, initial));
  const [tab, setTab] = useState<string | null>(tabs?.first ?? null);

  const submitValues = (submitted: FormValues<F>) => {
    for (const check of checks ?? []) {
      const refusal = check(submitted);
      if (!refusal) continue;
      runner.setFormError(refusal.formError);
      if (refusal.tab !== undefined) setTab(refusal.tab);
      return;
    }
    beforeRun?.(submitted);
    void runner.run(request(submitted)).then((sent) => {
      if (sent && tabs?.afterRun !== undefined) setTab(tabs.afterRun);
      onRun?.(sent, submitted);
    });
  };

  const submit = (overrides?: PartialValues<F>) => {
    const given = givenValues(overrides);
    if (Object.keys(given).length > 0) setValues((current) => ({ ...current, ...given }));
    submitValues({ ...values, ...given });
  };

  const onSubmit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (runner.loading) return;
    submitValues(values);
  };

  useOnceAtMount(runsAtMount(options.runAtMount, initial), () => submitValues(values));

  const setValue = (name: keyof F, value: string) =>
    setValues((current) => ({ ...current, [name]: value }));

  return { fields, values, setValue, runner, tab, setTab, submit, onSubmit };
}
