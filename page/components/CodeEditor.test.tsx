import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { CodeEditor } from './CodeEditor';
import type { CodeLanguage } from './types';

function Controlled({ initial, language = 'aql' }: { initial: string; language?: CodeLanguage }) {
  const [value, setValue] = useState(initial);
  return (
    <CodeEditor value={value} onChange={setValue} language={language} placeholder="Enter AQL" />
  );
}

const backLayer = () => screen.getByTestId('code-editor-highlight');

describe('CodeEditor', () => {
  it('shows the value highlighted behind the text area', () => {
    render(<Controlled initial="select 1" />);
    expect(backLayer().querySelector('.hl-ak')).toHaveTextContent('select');
    expect(backLayer()).toHaveAttribute('aria-hidden', 'true');
  });

  const drawnLines = () =>
    [...backLayer().querySelectorAll('[data-line-index]')].map((line) => line.textContent);

  it.each([
    ['a value ending in a line feed ends in an empty line', 'a\n', ['a', '']],
    ['other values keep their lines', 'a\nb', ['a', 'b']],
  ])('%s', (_name, value, shown) => {
    render(<CodeEditor value={value} onChange={() => {}} language="text" />);
    expect(drawnLines()).toEqual(shown);
  });

  it('reports the whole new text and re-highlights it', () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <CodeEditor value="" onChange={onChange} language="json" placeholder="{}" />,
    );
    const area = screen.getByRole('textbox');
    expect(area).toHaveAttribute('placeholder', '{}');
    expect(area).toHaveAttribute('spellcheck', 'false');
    fireEvent.change(area, { target: { value: '{"a": <b>}' } });
    expect(onChange).toHaveBeenCalledWith('{"a": <b>}');
    rerender(<CodeEditor value='{"a": <b>}' onChange={onChange} language="json" />);
    expect(backLayer().querySelector('b')).toBeNull();
    expect(backLayer().textContent).toBe('{"a": <b>}');
  });

  it('handles no keys of its own', () => {
    render(<Controlled initial="x" />);
    const area = screen.getByRole('textbox');
    expect(fireEvent.keyDown(area, { key: 'Tab' })).toBe(true);
  });

  it('keeps the colours under the characters when the text area scrolls', () => {
    render(<Controlled initial={'line\n'.repeat(2000)} />);
    const area = screen.getByRole('textbox');
    area.scrollTop = 1600;
    area.scrollLeft = 30;
    fireEvent.scroll(area);
    const layer = backLayer().querySelector('[data-line-index]')?.parentElement;
    expect(layer?.style.transform).toBe('translate(-30px, -1600px)');
    // 16 px lines: line 100 is at the top, and a few lines around the view are drawn.
    const drawn = [...backLayer().querySelectorAll<HTMLElement>('[data-line-index]')];
    expect(drawn[0]?.dataset.lineIndex).toBe('90');
    expect(drawn[0]?.style.top).toBe('1440px');
    expect(drawn.length).toBeLessThan(40);
  });

  it('shows a text the program puts in from its start, while typing keeps its scroll', () => {
    function Formatting() {
      const [value, setValue] = useState('');
      return (
        <>
          <button type="button" onClick={() => setValue('SELECT e\nFROM EHR e\nWHERE x = 1')}>
            Format
          </button>
          <CodeEditor value={value} onChange={setValue} language="aql" />
        </>
      );
    }
    render(<Formatting />);
    const area = screen.getByRole<HTMLTextAreaElement>('textbox');
    const typed = `SELECT e FROM EHR e WHERE x = ${'1'.repeat(200)}`;
    fireEvent.change(area, { target: { value: typed.slice(0, -1) } });
    // The engine scrolls the text area as the caret goes right.
    area.scrollLeft = 189;
    area.scrollTop = 4;
    fireEvent.change(area, { target: { value: typed } });
    expect([area.scrollLeft, area.scrollTop, area.selectionStart]).toEqual([189, 4, typed.length]);

    fireEvent.click(screen.getByRole('button', { name: 'Format' }));
    expect(area.value).toBe('SELECT e\nFROM EHR e\nWHERE x = 1');
    expect([area.scrollLeft, area.scrollTop, area.selectionStart, area.selectionEnd]).toEqual([
      0, 0, 0, 0,
    ]);
    const layer = backLayer().querySelector('[data-line-index]')?.parentElement;
    expect(layer?.style.transform).toBe('translate(0px, 0px)');
  });
});
