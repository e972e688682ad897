// Each finished request brings its result into view: where the form or the editor stands above
// it, the status and the body would otherwise start below the fold.
import { useEffect, useRef } from 'react';

/** A ref for the result area, scrolled into view whenever `finished` (the last run's record) changes. */
export function useResultIntoView<T extends HTMLElement>(finished: unknown) {
  const result = useRef<T>(null);
  useEffect(() => {
    if (finished) result.current?.scrollIntoView?.({ block: 'nearest' });
  }, [finished]);
  return result;
}
