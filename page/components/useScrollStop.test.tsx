import { act, render, screen } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useScrollStop } from './useScrollStop';

// The DOM implementation lays nothing out: the box's sizes are set by hand, and the resize
// observer is a stand-in the test calls.
let resized: (() => void) | null = null;
const size = { scrollHeight: 0, clientHeight: 0, scrollWidth: 100, clientWidth: 100 };

beforeEach(() => {
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(callback: () => void) {
        resized = callback;
      }
      observe() {}
      disconnect() {
        resized = null;
      }
    },
  );
  for (const [name, get] of Object.entries({
    scrollHeight: () => size.scrollHeight,
    clientHeight: () => size.clientHeight,
    scrollWidth: () => size.scrollWidth,
    clientWidth: () => size.clientWidth,
  }))
    vi.spyOn(HTMLElement.prototype, name as 'scrollHeight', 'get').mockImplementation(get);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function Box({ text }: { text: string }) {
  const box = useRef<HTMLPreElement>(null);
  const stop = useScrollStop(box, 'Request body', text);
  return (
    <pre ref={box} data-testid="box" {...stop}>
      {text}
    </pre>
  );
}

const stopOf = () => {
  const box = screen.getByTestId('box');
  return [box.getAttribute('tabindex'), box.getAttribute('role'), box.getAttribute('aria-label')];
};

describe('useScrollStop', () => {
  it('makes the box a named stop only while it holds more than it shows', () => {
    const cases = [
      { scrollHeight: 80, clientHeight: 80, stop: [null, null, null] },
      // A rounded size is not a scroll.
      { scrollHeight: 81, clientHeight: 80, stop: [null, null, null] },
      { scrollHeight: 400, clientHeight: 80, stop: ['0', 'region', 'Request body'] },
    ];
    for (const { scrollHeight, clientHeight, stop } of cases) {
      Object.assign(size, { scrollHeight, clientHeight });
      const { unmount } = render(<Box text="a" />);
      expect(stopOf()).toEqual(stop);
      unmount();
    }
  });

  it('follows new content and a new size of the box', () => {
    Object.assign(size, { scrollHeight: 40, clientHeight: 80 });
    const { rerender } = render(<Box text="short" />);
    expect(stopOf()[0]).toBeNull();

    Object.assign(size, { scrollHeight: 400 });
    rerender(<Box text={'long\n'.repeat(40)} />);
    expect(stopOf()[0]).toBe('0');

    // The window grew: the box holds all of it again.
    Object.assign(size, { clientHeight: 400 });
    act(() => resized?.());
    expect(stopOf()[0]).toBeNull();

    // Wider lines than the box: it scrolls sideways.
    Object.assign(size, { scrollWidth: 300 });
    act(() => resized?.());
    expect(stopOf()[0]).toBe('0');
  });
});
