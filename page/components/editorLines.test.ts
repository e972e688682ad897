import { describe, expect, it } from 'vitest';
import {
  EDITOR_OVERSCAN_LINES,
  EDITOR_WHOLE_LINE_CHARS,
  editorLines,
  type EditorViewport,
} from './editorLines';
import { lineStartOffsets } from './foldRanges';
import type { CodeLanguage } from './types';
import { markupText } from '../test/markupText';

const VIEW: EditorViewport = {
  scrollTop: 0,
  scrollLeft: 0,
  width: 700,
  height: 160,
  lineHeight: 16,
  charWidth: 7,
};

const unmarked = markupText;

function drawn(text: string, viewport: Partial<EditorViewport>, language: CodeLanguage = 'json') {
  return editorLines(text, lineStartOffsets(text), { ...VIEW, ...viewport }, language);
}

describe('editorLines', () => {
  const numbered = Array.from({ length: 1000 }, (_, n) => `"line ${n}",`).join('\n');

  it.each([
    ['at the top', 0, 0],
    ['a line and a bit down', 20, 0],
    ['at line 500', 500 * 16, 500 - EDITOR_OVERSCAN_LINES],
    ['past the end', 10_000 * 16, 1000],
  ])('draws the lines in view and a few around them, %s', (_name, scrollTop, first) => {
    const lines = drawn(numbered, { scrollTop });
    const expected = Math.min(1000, first + 10 + 2 * EDITOR_OVERSCAN_LINES) - first;
    expect(lines.map((line) => line.index)).toEqual(
      Array.from({ length: expected }, (_, at) => first + at),
    );
  });

  it.each<[string, string, CodeLanguage]>([
    ['JSON with markup characters', '{\n  "a&<b>": ["\'x\'", 1],\n\n  "c": null\n}\n', 'json'],
    ['XML with a comment over two lines', '<a x="1">\n<!-- one\ntwo -->\n</a>', 'xml'],
    ['AQL', "SELECT c\nFROM EHR e\nWHERE x = 'y'", 'aql'],
    ['CRLF text', 'a\r\nb', 'text'],
  ])('draws %s as exactly its lines', (_name, text, language) => {
    const lines = drawn(text, {}, language);
    expect(lines.map((line) => unmarked(line.html)).join('\n')).toBe(text);
    expect(lines.map((line) => line.text).join('\n')).toBe(text);
  });

  it('keeps a token running over a line end in its colour', () => {
    const lines = drawn('<a>\n<!-- one\ntwo -->\n</a>', {}, 'xml');
    expect(lines[2]?.html).toMatch(/^<span class="[^"]+">two --&gt;<\/span>$/);
  });

  it('draws a long line around the columns in view, from the column it starts at', () => {
    const long = Array.from({ length: 100_000 }, (_, n) => String(n % 10)).join('');
    const lines = drawn(`a\n${long}\nb`, { scrollLeft: 50_000 * 7 });
    const cut = lines[1];
    expect(cut?.column).toBe(50_000 - 200);
    expect(cut?.text).toBe(long.slice(cut?.column, (cut?.column ?? 0) + cut!.text.length));
    expect(cut?.text.length).toBeLessThan(1000);
    expect(lines[0]).toMatchObject({ column: 0, text: 'a' });
  });

  it('draws a long line holding a tab whole, as its columns depend on the tab', () => {
    const long = `\t${'x'.repeat(EDITOR_WHOLE_LINE_CHARS)}`;
    expect(drawn(long, { scrollLeft: 5000 })[0]).toMatchObject({ column: 0, text: long });
  });
});
