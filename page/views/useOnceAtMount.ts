import { useEffect, useEffectEvent, useRef, useState } from 'react';

/**
 * Calls `run` once, right after mounting, when `when` held at the first render; later changes of
 * `when` count for nothing. Once also when a development render mounts its effects twice.
 */
export function useOnceAtMount(when: boolean, run: () => void): void {
  const [runs] = useState(when);
  const ran = useRef(false);
  const runAtMount = useEffectEvent(run);
  useEffect(() => {
    if (!runs || ran.current) return;
    ran.current = true;
    runAtMount();
  }, [runs]);
}
