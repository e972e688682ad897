// Reloads the page when the computer slept, told apart from work that held the page's thread.
//
// While the computer sleeps the wall clock (Date.now()) moves on and the monotonic clock does
// not: in WebKitGTK on Linux, performance.now() and the engine's timers both read GLib's
// g_get_monotonic_time(), which is CLOCK_MONOTONIC and stands still while the system is
// suspended (unlike CLOCK_BOOTTIME; were the engine to count suspend time, a sleep would pass
// for a busy spell). Work that holds the thread, or a stopped web process, moves both clocks
// alike, so only wall time the monotonic clock cannot account for is sleep.
import { useEffect } from 'react';
import { reloadPage } from './reloadPage';

export const WATCHDOG_INTERVAL_MS = 5000;
export const WATCHDOG_SLEEP_THRESHOLD_MS = 15000;

/** The two clocks read at one tick, in milliseconds. */
export interface ClockReading {
  wall: number;
  monotonic: number;
}

function readClocks(): ClockReading {
  return { wall: Date.now(), monotonic: performance.now() };
}

/**
 * True when the wall clock moved more than the threshold beyond the time the page was awake
 * between two ticks: the monotonic time, and never less than the timer's own period.
 */
export function sleptBetween(previous: ClockReading, now: ClockReading): boolean {
  const awake = Math.max(now.monotonic - previous.monotonic, WATCHDOG_INTERVAL_MS);
  return now.wall - previous.wall - awake > WATCHDOG_SLEEP_THRESHOLD_MS;
}

export function useSleepWakeReload(): void {
  useEffect(() => {
    let previous = readClocks();
    const timer = window.setInterval(() => {
      const now = readClocks();
      const slept = sleptBetween(previous, now);
      previous = now;
      if (slept) reloadPage();
    }, WATCHDOG_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, []);
}
