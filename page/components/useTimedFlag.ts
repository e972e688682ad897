import { useCallback, useEffect, useRef, useState } from 'react';

/** A flag that turns on when triggered and off when the first of its running timers ends. */
export function useTimedFlag(durationMs: number): [boolean, () => void] {
  const [on, setOn] = useState(false);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const running = timers.current;
    return () => {
      for (const timer of running) clearTimeout(timer);
      running.clear();
    };
  }, []);

  const trigger = useCallback(() => {
    setOn(true);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setOn(false);
    }, durationMs);
    timers.current.add(timer);
  }, [durationMs]);

  return [on, trigger];
}
