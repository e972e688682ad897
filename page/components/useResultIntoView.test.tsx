import { render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useResultIntoView } from './useResultIntoView';

function Result({ finished, loaded }: { finished: object | null; loaded?: number }) {
  const { result, actions } = useResultIntoView<HTMLDivElement, HTMLDivElement>([finished, loaded]);
  return (
    <div data-testid="box" style={{ overflowY: 'auto' }}>
      <div ref={actions} data-testid="actions" />
      <div ref={result} data-testid="result" />
    </div>
  );
}

const rect = (top: number, bottom: number) => ({ top, bottom }) as DOMRect;

// A scroll box 500 pixels tall whose action row and result stand below the fold.
function layOut(view: ReturnType<typeof render>) {
  const box = view.getByTestId('box');
  Object.defineProperties(box, {
    scrollHeight: { value: 2000, configurable: true },
    clientHeight: { value: 500, configurable: true },
  });
  box.getBoundingClientRect = () => rect(0, 500);
  view.getByTestId('actions').getBoundingClientRect = () => rect(700, 780);
  view.getByTestId('result').getBoundingClientRect = () => rect(800, 1100);
  return box;
}

afterEach(() => vi.restoreAllMocks());

describe('useResultIntoView', () => {
  it('reveals the action row and the result once per finished run or load, and not before', () => {
    const view = render(<Result finished={null} />);
    const box = layOut(view);
    expect(box.scrollTop).toBe(0);
    const first = { run: 1 };
    view.rerender(<Result finished={first} />);
    // Both fit: the result's end comes to the box's end, less the margin.
    expect(box.scrollTop).toBe(1100 - 494);
    box.scrollTop = 0;
    view.rerender(<Result finished={first} />);
    expect(box.scrollTop).toBe(0);
    view.rerender(<Result finished={first} loaded={1} />);
    expect(box.scrollTop).toBe(606);
  });

  it('reveals what a result holds beyond its own box', () => {
    const view = render(<Result finished={null} />);
    const box = layOut(view);
    // A failure's record, whole, reaches 150 pixels below the result's box.
    Object.defineProperty(view.getByTestId('result'), 'scrollHeight', { value: 450 });
    view.rerender(<Result finished={{ run: 1 }} />);
    expect(box.scrollTop).toBe(1250 - 494);
  });
});
