import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fakeHostForEachTest } from '../test/fakeHost';
import { IndentedJsonViewer } from './IndentedJsonViewer';
import { FIRST_SCREEN_LINES } from './useIndentedJson';

const host = fakeHostForEachTest();

const shownLines = (container: HTMLElement) =>
  [...container.querySelectorAll('[data-line-index]')].map((line) => line.textContent ?? '');

describe('IndentedJsonViewer', () => {
  it('shows the first lines at once and the whole text once it is written', async () => {
    host.on('plugin:clipboard-manager|write_text', () => null);
    vi.useFakeTimers();
    const value = { items: Array.from({ length: 2000 }, (_, n) => ({ n, name: `r${n}` })) };
    const full = JSON.stringify(value, null, 2);
    const { container } = render(<IndentedJsonViewer label="Text" value={value} />);
    const scroll = screen.getByTestId('code-viewer-scroll');
    expect(scroll).toHaveAttribute('data-pending', 'true');
    expect(shownLines(container)[0]).toBe('{');
    expect(shownLines(container)[2]).toBe('    {');

    // Bounded: each slice writes for a while of the (fake) clock.
    for (let slice = 0; slice < 1000 && scroll.hasAttribute('data-pending'); slice += 1)
      act(() => vi.advanceTimersByTime(20));
    expect(scroll).not.toHaveAttribute('data-pending');
    expect(full.split('\n').length).toBeGreaterThan(FIRST_SCREEN_LINES);
    await act(async () => {
      fireEvent.click(screen.getByText('Copy'));
    });
    expect(host.sent.at(-1)).toEqual({
      cmd: 'plugin:clipboard-manager|write_text',
      args: { text: full },
    });
  });

  it('shows a small value whole at once', () => {
    const { container } = render(<IndentedJsonViewer label="Text" value={{ a: [1] }} />);
    expect(screen.getByTestId('code-viewer-scroll')).not.toHaveAttribute('data-pending');
    expect(shownLines(container)).toEqual(['{', '  "a": [', '    1', '  ]', '}']);
  });
});
