// The state and submission of a resource view's form: its values, its runner, its own checks
// and the one run at mount when the view was opened with its initial values.
import { useEffect, useEffectEvent, useRef, useState, type FormEvent } from 'react';
import {
  useRequestRunner,
  type RequestRunner,
  type RunOptions,
} from '../requests/useRequestRunner';
import { initialValues, type FieldDefs, type FormValues } from './fieldKinds';

/** What a view's request function answers when one of its checks fails: nothing is sent. */
export interface FormRefusal {
  formError: string;
}

export function refuse(formError: string): FormRefusal {
  return { formError };
}

export interface ResourceFormOptions<F extends FieldDefs> {
  fields: F;
  /** Read once, when the view is created; later changes leave the fields alone. */
  initial?: Partial<Record<keyof F, string | undefined>>;
  /** When every one of these initial values is non-empty, the form submits once at mount. */
  runAtMountWhen?: readonly (keyof F)[];
  /** The view's checks, in order, then its request. */
  request: (values: FormValues<F>) => RunOptions | FormRefusal;
  /** Told whether a submission was sent (true) or refused by the runner (false). */
  onRun?: (sent: boolean) => void;
  /** A runner made by the view itself, when something else must share it (an editor's errors). */
  runner?: RequestRunner;
}

export interface ResourceForm<F extends FieldDefs> {
  fields: F;
  values: FormValues<F>;
  setValue: (name: keyof F, value: string) => void;
  runner: RequestRunner;
  /** The form element's submit handler; required-field validation has already passed. */
  onSubmit: (event: FormEvent<HTMLFormElement>) => void;
}

function isRefusal(prepared: RunOptions | FormRefusal): prepared is FormRefusal {
  return 'formError' in prepared;
}

export function useResourceForm<F extends FieldDefs>(
  options: ResourceFormOptions<F>,
): ResourceForm<F> {
  const { fields, initial, runAtMountWhen, request, onRun } = options;
  const ownRunner = useRequestRunner();
  const runner = options.runner ?? ownRunner;
  const [values, setValues] = useState(() => initialValues(fields, initial));
  const [runsAtMount] = useState(
    () => !!runAtMountWhen?.length && runAtMountWhen.every((name) => !!initial?.[name]),
  );

  const submitValues = (submitted: FormValues<F>) => {
    const prepared = request(submitted);
    if (isRefusal(prepared)) {
      runner.setFormError(prepared.formError);
      return;
    }
    void runner.run(prepared).then((sent) => onRun?.(sent));
  };

  const onSubmit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (runner.loading) return;
    submitValues(values);
  };

  // Once per view, also when a development render mounts its effects twice.
  const ranAtMount = useRef(false);
  const runAtMount = useEffectEvent(() => submitValues(values));
  useEffect(() => {
    if (!runsAtMount || ranAtMount.current) return;
    ranAtMount.current = true;
    runAtMount();
  }, [runsAtMount]);

  const setValue = (name: keyof F, value: string) =>
    setValues((current) => ({ ...current, [name]: value }));

  return { fields, values, setValue, runner, onSubmit };
}
