import { renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { reloadPage } from './reloadPage';
import { WATCHDOG_INTERVAL_MS, sleptBetween, useSleepWakeReload } from './useSleepWakeReload';

vi.mock('./reloadPage', () => ({ reloadPage: vi.fn() }));

describe('sleptBetween', () => {
  // How far the wall clock and the monotonic clock moved between two ticks.
  it.each([
    ['a tick on time', 5_000, 5_000, false],
    ['a thread held 25 s', 25_000, 25_000, false],
    ['a thread held 60 s', 60_000, 60_000, false],
    ['a minute asleep', 65_000, 5_000, true],
    ['a thread held 25 s, then 16 s asleep', 41_000, 25_000, true],
    ['20,000 ms unexplained, no monotonic progress', 20_000, 0, false],
    ['20,001 ms unexplained, no monotonic progress', 20_001, 0, true],
    ['15 s asleep between ticks on time', 20_000, 5_000, false],
    ['a clock set 15,001 ms forward between ticks on time', 20_001, 5_000, true],
    ['a clock set a minute back', -55_000, 5_000, false],
    ['a clock set a minute back in a thread held 25 s', -35_000, 25_000, false],
  ])('%s: %i ms wall, %i ms monotonic, reloads: %s', (_case, wall, monotonic, reloads) => {
    const previous = { wall: 1_000_000, monotonic: 40_000 };
    const now = { wall: previous.wall + wall, monotonic: previous.monotonic + monotonic };
    expect(sleptBetween(previous, now)).toBe(reloads);
  });
});

describe('sleep/wake watchdog', () => {
  // The fake clock stands for the engine's monotonic clock, which its timers and
  // performance.now() follow; setSystemTime moves the wall clock alone, as a sleep does.
  let heldMs = 0;
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(1_000_000);
    heldMs = 0;
    const monotonic = performance.now.bind(performance);
    vi.spyOn(performance, 'now').mockImplementation(() => monotonic() + heldMs);
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
    vi.mocked(reloadPage).mockClear();
  });

  /** Work that keeps the page's thread for `ms`: both clocks move on and no tick runs meanwhile. */
  const holdThread = (ms: number) => {
    heldMs += ms;
    vi.setSystemTime(Date.now() + ms);
  };

  it('reloads once after the computer slept a minute, and stops with its owner', () => {
    const { unmount } = renderHook(() => useSleepWakeReload());
    vi.advanceTimersByTime(WATCHDOG_INTERVAL_MS * 3);
    expect(reloadPage).not.toHaveBeenCalled();
    vi.setSystemTime(Date.now() + 60_000);
    vi.advanceTimersByTime(WATCHDOG_INTERVAL_MS);
    expect(reloadPage).toHaveBeenCalledTimes(1);
    unmount();
    vi.setSystemTime(Date.now() + 60_000);
    vi.advanceTimersByTime(WATCHDOG_INTERVAL_MS * 2);
    expect(reloadPage).toHaveBeenCalledTimes(1);
  });

  it.each([25_000, 60_000])('keeps the page after its thread was held %i ms', (ms) => {
    renderHook(() => useSleepWakeReload());
    vi.advanceTimersByTime(WATCHDOG_INTERVAL_MS + 1_000);
    holdThread(ms);
    vi.advanceTimersByTime(WATCHDOG_INTERVAL_MS * 2);
    expect(reloadPage).not.toHaveBeenCalled();
  });
});
