// What a view's form uses to make its call: the active connection, the builder and an executor.
import { useCallback, useMemo, useRef, useState } from 'react';
import { failureMessage } from '../components/bridge';
import type { HistoryLine } from '../components/types';
import { getEffectiveSettings } from './connectionStore';
import { historyLineOf } from './historyLines';
import { buildRequest, type BuiltRequest, type RequestOptions } from './requestBuilder';
import { useRequestExecutor, type RequestExecutor } from './useRequestExecutor';

export const NO_CDR_URL_MESSAGE = 'Set the CDR URL in Settings before making requests.';

export interface RunOptions extends RequestOptions {
  method: string;
  body?: string;
}

export interface RequestRunner extends RequestExecutor {
  /** The view's own validation message, or the runner's refusal. */
  formError: string | null;
  setFormError: (message: string | null) => void;
  /** The one error line a form shows: its own message first, else the last request's error. */
  errorLine: string | null;
  /**
   * What the history says of the last request, on a line of its own: a request that succeeded
   * is no failure for it. None while the form's own message shows.
   */
  historyLine: HistoryLine | null;
  /**
   * False when nothing was sent (no server set, credentials it cannot encode, or a run of this
   * runner still going); true once executed.
   */
  run: (options: RunOptions) => Promise<boolean>;
}

export function useRequestRunner(): RequestRunner {
  const executor = useRequestExecutor();
  const [formError, setFormError] = useState<string | null>(null);
  const { execute } = executor;
  // Busy from the click on: the connection is read before the executor starts, and a second
  // click in that gap must not send the request again.
  const running = useRef(false);
  const [starting, setStarting] = useState(false);

  const send = useCallback(
    async (options: RunOptions) => {
      let built: BuiltRequest;
      try {
        // Read at each request, so a change of the active connection applies from the next one.
        const settings = await getEffectiveSettings();
        if (settings.cdrUrl === '') {
          setFormError(NO_CDR_URL_MESSAGE);
          return false;
        }
        setFormError(null);
        built = buildRequest(settings, options);
      } catch (error) {
        setFormError(failureMessage(error));
        return false;
      }
      await execute({
        method: options.method,
        url: built.url,
        headers: built.headers,
        redactedHeaders: built.redactedHeaders,
        body: options.body,
      });
      return true;
    },
    [execute],
  );

  const run = useCallback(
    async (options: RunOptions) => {
      if (running.current) return false;
      running.current = true;
      setStarting(true);
      try {
        return await send(options);
      } finally {
        running.current = false;
        setStarting(false);
      }
    },
    [send],
  );

  return useMemo(
    () => ({
      ...executor,
      loading: executor.loading || starting,
      formError,
      setFormError,
      errorLine: formError ?? executor.error,
      historyLine: formError === null ? historyLineOf(executor) : null,
      run,
    }),
    [executor, starting, formError, run],
  );
}
