// A view's request state with the one operation that sends a prepared request.
import { useCallback, useMemo, useRef, useState } from 'react';
import { failureMessage } from '../components/bridge';
import {
  IDLE_EXECUTOR_STATE,
  performRequest,
  type ExecutorState,
  type PreparedRequest,
} from './requestExecutor';

export interface RequestExecutor extends ExecutorState {
  /**
   * Ends once the outcome is in the history, and in the state unless a newer call started; never
   * fails. Answers the id of the call's own history entry, null when the history did not take it.
   */
  execute: (request: PreparedRequest) => Promise<string | null>;
}

/**
 * Calls may overlap (a row action can start one while another is in flight). Each resets the
 * state when it starts; only the newest call writes its outcome, so an older answer arriving
 * late never replaces a newer one, and the view stays busy until the newest ends. Every call is
 * still recorded in the history.
 */
export function useRequestExecutor(): RequestExecutor {
  const [state, setState] = useState<ExecutorState>(IDLE_EXECUTOR_STATE);
  const newestCall = useRef(0);

  const execute = useCallback(async (request: PreparedRequest) => {
    const call = ++newestCall.current;
    setState({ ...IDLE_EXECUTOR_STATE, loading: true });
    let outcome: ExecutorState;
    try {
      outcome = { ...(await performRequest(request)), loading: false };
    } catch (error) {
      // Only a malformed request gets here; the view must not stay busy for it.
      outcome = { ...IDLE_EXECUTOR_STATE, error: failureMessage(error) };
    }
    if (call === newestCall.current) setState(outcome);
    return outcome.historyId ?? null;
  }, []);

  return useMemo(() => ({ ...state, execute }), [state, execute]);
}
