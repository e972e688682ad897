// Reloads the page when the timer comes back far too late, as after the computer slept.
import { useEffect } from 'react';
import { reloadPage } from './reloadPage';

export const WATCHDOG_INTERVAL_MS = 5000;
export const WATCHDOG_SLEEP_THRESHOLD_MS = 15000;

/** True when a tick at `now` came more than the threshold later than its period after `previous`. */
export function sleptBetween(previous: number, now: number): boolean {
  return now - previous - WATCHDOG_INTERVAL_MS > WATCHDOG_SLEEP_THRESHOLD_MS;
}

export function useSleepWakeReload(): void {
  useEffect(() => {
    let previous = Date.now();
    const timer = window.setInterval(() => {
      const now = Date.now();
      const slept = sleptBetween(previous, now);
      previous = now;
      if (slept) reloadPage();
    }, WATCHDOG_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, []);
}
