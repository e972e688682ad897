import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useResultIntoView } from './useResultIntoView';

function Result({ finished }: { finished: object | null }) {
  const ref = useResultIntoView<HTMLDivElement>(finished);
  return <div ref={ref} data-testid="result" />;
}

describe('useResultIntoView', () => {
  it('scrolls the result into view once per finished run, and not before the first', () => {
    const scroll = vi.fn();
    HTMLElement.prototype.scrollIntoView = scroll;
    try {
      const view = render(<Result finished={null} />);
      expect(scroll).not.toHaveBeenCalled();
      const first = { run: 1 };
      view.rerender(<Result finished={first} />);
      view.rerender(<Result finished={first} />);
      expect(scroll).toHaveBeenCalledTimes(1);
      expect(scroll).toHaveBeenCalledWith({ block: 'nearest' });
      view.rerender(<Result finished={{ run: 2 }} />);
      expect(scroll).toHaveBeenCalledTimes(2);
    } finally {
      delete (HTMLElement.prototype as { scrollIntoView?: unknown }).scrollIntoView;
    }
  });
});
