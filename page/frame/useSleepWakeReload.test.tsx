import { renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { reloadPage } from './reloadPage';
import { WATCHDOG_INTERVAL_MS, sleptBetween, useSleepWakeReload } from './useSleepWakeReload';

vi.mock('./reloadPage', () => ({ reloadPage: vi.fn() }));

describe('sleep/wake watchdog', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(1_000_000);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.mocked(reloadPage).mockClear();
  });

  it.each([
    [20_000, false],
    [20_001, true],
    [-60_000, false],
  ])('ticks %i ms apart reload: %s', (gap, reloads) => {
    expect(sleptBetween(0, gap)).toBe(reloads);
  });

  it('reloads once after the clock jumps a minute between ticks, and stops with its owner', () => {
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
});
