import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fakeHostForEachTest } from '../test/fakeHost';
import { CodeViewer, VIEWER_OVERSCAN_LINES } from './CodeViewer';
import { LINE_PIECE_CHARS } from './lineRows';

const JSON_TEXT = ['{', '  "a": {', '    "b": [', '      1', '    ]', '  },', '  "c": 2', '}'].join(
  '\n',
);

function lineNumbers(container: HTMLElement): string[] {
  return [...container.querySelectorAll('[data-line-number]')].map(
    (el) => el.getAttribute('data-line-number') ?? '',
  );
}

/** The text of each drawn line, its pieces joined. */
function drawnLines(container: HTMLElement): string[] {
  const lines = new Map<string, string>();
  for (const row of container.querySelectorAll('[data-line-index]')) {
    const index = row.getAttribute('data-line-index') ?? '';
    const text = row.querySelector('.whitespace-pre')?.textContent ?? '';
    lines.set(index, (lines.get(index) ?? '') + text);
  }
  return [...lines.values()];
}

const host = fakeHostForEachTest();

describe('CodeViewer', () => {
  it('shows indented JSON line by line exactly as written: text beyond ASCII, escapes, a long line', () => {
    const value = {
      text: 'é 😀 \u2028 中文',
      escapes: 'quote " backslash \\ tab \t line\nfeed \u0001 <b>&amp;</b>',
      long: 'x'.repeat(20_000),
      list: [1.5e-7, -1, null, true, { nested: [] }],
    };
    const text = JSON.stringify(value, null, 2);
    const { container } = render(
      <CodeViewer label="Text" content={text} language="json" indentedJson />,
    );
    expect(drawnLines(container)).toEqual(text.split('\n'));
    // The 20,000-character line is drawn in pieces, numbered once.
    expect(lineNumbers(container)).toEqual(text.split('\n').map((_, at) => String(at + 1)));
  });

  it.each<[string, string, 'json' | 'text']>([
    ['a 10 MB JSON string', `["${'x'.repeat(10 * 1024 * 1024)}"]`, 'json'],
    ['10 MB of control bytes', '\u0001\u0002'.repeat(5 * 1024 * 1024), 'text'],
  ])('draws only a screen of %s on one line, in pieces', (_name, text, language) => {
    const { container } = render(<CodeViewer label="Text" content={text} language={language} />);
    const rows = container.querySelectorAll('[data-line-index]');
    expect(rows.length).toBeLessThanOrEqual(VIEWER_OVERSCAN_LINES * 2 + 1);
    const drawn = [...rows].map((row) => row.querySelector('.whitespace-pre')?.textContent ?? '');
    expect(drawn.join('')).toBe(text.slice(0, drawn.join('').length));
    expect(drawn[0]?.length).toBe(LINE_PIECE_CHARS);
  });

  it('shows an empty text as one empty line numbered 1 without a fold button', () => {
    const { container } = render(<CodeViewer label="Text" content="" language="json" />);
    expect(lineNumbers(container)).toEqual(['1']);
    expect(screen.queryByText('Collapse all')).toBeNull();
  });

  it.each(['aql', 'text'] as const)('has no toggles for %s', (language) => {
    render(<CodeViewer label="Text" content={'SELECT {\n}'} language={language} />);
    expect(screen.queryByRole('button', { name: 'Collapse' })).toBeNull();
    expect(screen.queryByText('Collapse all')).toBeNull();
  });

  // JSON_TEXT is JSON.stringify's indented text, so both ways of reading it must fold alike.
  it.each([false, true])(
    'folds, collapses all and expands nested blocks independently (indented JSON: %s)',
    (indentedJson) => {
      const { container } = render(
        <CodeViewer label="Text" content={JSON_TEXT} language="json" indentedJson={indentedJson} />,
      );
      expect(screen.getAllByRole('button', { name: 'Collapse' })).toHaveLength(3);

      fireEvent.click(screen.getAllByRole('button', { name: 'Collapse' })[1]!);
      expect(lineNumbers(container)).toEqual(['1', '2', '7', '8']);
      expect(container.textContent).toContain('"a": { ⋯ },');

      fireEvent.click(screen.getByText('Collapse all'));
      expect(lineNumbers(container)).toEqual(['1']);
      expect(screen.getByTitle('Expand all')).toHaveTextContent('Expand all');

      fireEvent.click(screen.getByRole('button', { name: 'Expand' }));
      expect(lineNumbers(container)).toEqual(['1', '2', '7', '8']);
      fireEvent.click(screen.getAllByRole('button', { name: 'Expand' })[0]!);
      expect(lineNumbers(container)).toEqual(['1', '2', '3', '6', '7', '8']);
      expect(screen.getByText('Collapse all')).toBeInTheDocument();

      fireEvent.click(screen.getByText('Collapse all'));
      fireEvent.click(screen.getByText('Expand all'));
      expect(lineNumbers(container)).toHaveLength(8);
    },
  );

  it('starts a new text unfolded and at its top', () => {
    const { container, rerender } = render(
      <CodeViewer label="Text" content={JSON_TEXT} language="json" />,
    );
    const scroll = screen.getByTestId('code-viewer-scroll');
    fireEvent.click(screen.getByText('Collapse all'));
    scroll.scrollTop = 400;
    fireEvent.scroll(scroll);
    rerender(<CodeViewer label="Text" content={`${JSON_TEXT}\n`} language="json" />);
    expect(scroll.scrollTop).toBe(0);
    expect(lineNumbers(container)).toHaveLength(9);
  });

  it('keeps the folds and the scroll position while a text being written goes on', () => {
    const first = JSON_TEXT.split('\n').slice(0, 5).join('\n');
    const { container, rerender } = render(
      <CodeViewer label="Text" content={first} language="json" indentedJson pending />,
    );
    const scroll = screen.getByTestId('code-viewer-scroll');
    expect(scroll).toHaveAttribute('data-pending', 'true');
    expect(screen.getByText('Copy').closest('button')).toBeDisabled();
    fireEvent.click(screen.getAllByRole('button', { name: 'Collapse' })[0]!);
    scroll.scrollTop = 40;
    fireEvent.scroll(scroll);
    rerender(<CodeViewer label="Text" content={JSON_TEXT} language="json" indentedJson />);
    expect(scroll.scrollTop).toBe(40);
    expect(scroll).not.toHaveAttribute('data-pending');
    expect(lineNumbers(container)).toEqual(['1', '2', '3', '6', '7', '8']);
    expect(screen.getByText('Copy').closest('button')).toBeEnabled();
    // A text that does not go on from the one being written is a new one.
    rerender(<CodeViewer label="Text" content="[1]" language="json" indentedJson pending />);
    rerender(<CodeViewer label="Text" content="[2]" language="json" indentedJson />);
    expect(scroll.scrollTop).toBe(0);
  });

  it('keeps the folds when only the language changes', () => {
    const { container, rerender } = render(
      <CodeViewer label="Text" content={JSON_TEXT} language="json" />,
    );
    fireEvent.click(screen.getAllByRole('button', { name: 'Collapse' })[1]!);
    rerender(<CodeViewer label="Text" content={JSON_TEXT} language="text" />);
    rerender(<CodeViewer label="Text" content={JSON_TEXT} language="json" />);
    expect(lineNumbers(container)).toEqual(['1', '2', '7', '8']);
  });

  it('colours a comment that spans lines on each of its lines', () => {
    const { container } = render(
      <CodeViewer label="Text" content={'<a>\n<!-- one\ntwo -->\n</a>'} language="xml" />,
    );
    const lines = [...container.querySelectorAll('[data-line-index]')];
    expect(lines[1]?.querySelector('.hl-xc')?.textContent).toBe('<!-- one');
    expect(lines[2]?.querySelector('.hl-xc')?.textContent).toBe('two -->');
  });

  it('draws only the lines near the view', () => {
    const heights = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(200);
    const lines = Array.from({ length: 5000 }, (_, i) => String(i)).join('\n');
    const { container } = render(<CodeViewer label="Text" content={lines} language="text" />);
    expect(lineNumbers(container)).toHaveLength(200 / 20 + 40);
    const scroll = screen.getByTestId('code-viewer-scroll');
    scroll.scrollTop = 20 * 3000;
    fireEvent.scroll(scroll);
    expect(lineNumbers(container)[0]).toBe(String(3000 - 20 + 1));
    heights.mockRestore();
  });

  it('copies the whole text, folded lines included, and says so for 1.5 s', async () => {
    vi.useFakeTimers();
    host.on('plugin:clipboard-manager|write_text', () => null);
    render(<CodeViewer label="Text" content={JSON_TEXT} language="json" />);
    fireEvent.click(screen.getByText('Collapse all'));
    await act(async () => {
      fireEvent.click(screen.getByText('Copy'));
    });
    expect(host.sent.at(-1)).toEqual({
      cmd: 'plugin:clipboard-manager|write_text',
      args: { text: JSON_TEXT },
    });
    expect(screen.getByText('Copied')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1500));
    expect(screen.getByText('Copy')).toBeInTheDocument();
  });

  it('still reads Copy after a failed write', async () => {
    host.on('plugin:clipboard-manager|write_text', () => {
      throw 'clipboard busy';
    });
    render(<CodeViewer label="Text" content="x" language="text" />);
    await act(async () => {
      fireEvent.click(screen.getByText('Copy'));
    });
    expect(screen.getByText('Copy')).toBeInTheDocument();
    expect(screen.queryByText('Copied')).toBeNull();
  });

  it('copies a selection across lines without the line numbers', async () => {
    host.on('plugin:clipboard-manager|write_text', () => null);
    const { container } = render(
      <CodeViewer label="Text" content={'alpha\nbeta'} language="text" />,
    );
    const lines = container.querySelectorAll('[data-line-index]');
    const range = document.createRange();
    range.setStartBefore(lines[0]!);
    range.setEndAfter(lines[1]!);
    window.getSelection()?.removeAllRanges();
    window.getSelection()?.addRange(range);
    const notCancelled = fireEvent.copy(screen.getByTestId('code-viewer-scroll'));
    await act(async () => undefined);
    expect(notCancelled).toBe(false);
    expect(host.sent.at(-1)?.args.text).toBe('alpha\nbeta');
  });

  it('copies a selection as the text it covers: a line feed where a line ends, none between rows', async () => {
    host.on('plugin:clipboard-manager|write_text', () => null);
    const long = 'abcdefghij'.repeat(250);
    const content = `alpha\n${long}\nomega`;
    const { container } = render(<CodeViewer label="Text" content={content} language="text" />);
    // alpha, the long line's three rows, omega.
    const texts = [...container.querySelectorAll('[data-line-code]')].map(
      (code) => code.firstChild?.firstChild as Text,
    );
    expect(texts.map((text) => text.data)).toEqual([
      'alpha',
      long.slice(0, 1000),
      long.slice(1000, 2000),
      long.slice(2000),
      'omega',
    ]);
    const range = document.createRange();
    range.setStart(texts[0]!, 2);
    range.setEnd(texts[4]!, 3);
    window.getSelection()?.removeAllRanges();
    window.getSelection()?.addRange(range);
    const notCancelled = fireEvent.copy(screen.getByTestId('code-viewer-scroll'));
    await act(async () => undefined);
    expect(notCancelled).toBe(false);
    expect(host.sent.at(-1)?.args.text).toBe(`pha\n${long}\nome`);
  });
});
