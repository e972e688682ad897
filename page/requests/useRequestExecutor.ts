// A view's request state with the one operation that sends a prepared request.
import { useCallback, useMemo, useState } from 'react';
import { failureMessage } from '../components/bridge';
import {
  IDLE_EXECUTOR_STATE,
  performRequest,
  type ExecutorState,
  type PreparedRequest,
} from './requestExecutor';

export interface RequestExecutor extends ExecutorState {
  /** Ends once the outcome is in the state and in the history; never fails. */
  execute: (request: PreparedRequest) => Promise<void>;
}

/**
 * Calls are not guarded against overlapping: each resets the state when it starts and writes
 * its outcome when it ends, so the call that ends last decides what the view shows.
 */
export function useRequestExecutor(): RequestExecutor {
  const [state, setState] = useState<ExecutorState>(IDLE_EXECUTOR_STATE);

  const execute = useCallback(async (request: PreparedRequest) => {
    setState({ ...IDLE_EXECUTOR_STATE, loading: true });
    try {
      const outcome = await performRequest(request);
      setState({ ...outcome, loading: false });
    } catch (error) {
      // Only a malformed request gets here; the view must not stay busy for it.
      setState({ ...IDLE_EXECUTOR_STATE, error: failureMessage(error) });
    }
  }, []);

  return useMemo(() => ({ ...state, execute }), [state, execute]);
}
