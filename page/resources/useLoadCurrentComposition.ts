// "Load current" of the update view: its own runner, which fetches the latest version as JSON and
// hands each one that arrives with status 200 to the view.
import { useEffect, useEffectEvent } from 'react';
import { shownResponseText } from '../components/responseText';
import { useRequestRunner, type RequestRunner } from '../requests/useRequestRunner';
import { useOnceAtMount } from '../views/useOnceAtMount';
import { loadCurrentCompositionRequest } from './compositionRequests';
import { compositionTooLargeLine, loadedVersionUid } from './loadedComposition';

export interface LoadCurrentOptions {
  ehrId: string;
  compositionUid: string;
  /** Load once right after mounting (the view was opened with both ids). */
  atMount: boolean;
  /** The loaded text, and the version uid it names (null when it names none). */
  onLoaded: (content: string, versionUid: string | null) => void;
}

export interface LoadCurrent {
  runner: RequestRunner;
  /** Whether both ids are filled in; the button waits for them. */
  ready: boolean;
  load: () => void;
  /** The line under the button: the runner's, or that the version is too large to edit. */
  errorLine: string | null;
}

export function useLoadCurrentComposition({
  ehrId,
  compositionUid,
  atMount,
  onLoaded,
}: LoadCurrentOptions): LoadCurrent {
  const runner = useRequestRunner();

  const load = () => {
    const prepared = loadCurrentCompositionRequest(ehrId, compositionUid);
    if ('formError' in prepared) runner.setFormError(prepared.formError);
    else void runner.run(prepared);
  };
  useOnceAtMount(atMount, load);

  // Every request clears the response first, so each load that succeeds is a new result here;
  // any other outcome changes nothing but the error line under the button.
  const { status, response, responseLanguage, responseValue, keptBody } = runner;
  const take = useEffectEvent((text: string, value: unknown) =>
    onLoaded(shownResponseText(text, responseLanguage, value), loadedVersionUid(text, value)),
  );
  useEffect(() => {
    if (status === 200 && response) take(response, responseValue);
  }, [status, response, responseValue]);

  // A version past the reply bound comes kept aside, without a text: the editor stays as it was.
  const tooLarge = status === 200 && keptBody ? compositionTooLargeLine(keptBody.bytes) : null;
  return {
    runner,
    ready: ehrId.trim() !== '' && compositionUid.trim() !== '',
    load,
    errorLine: runner.formError ?? tooLarge ?? runner.errorLine,
  };
}
