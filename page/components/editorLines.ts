// What the editor's coloured layer draws for a scroll position: the lines in view and a few
// more, and of a very long line only the columns in view. The text area in front holds the
// whole text, so the layer behind never needs more than a screen of it.
import { highlightCode } from './highlight';
import { splitHighlightedLines } from './highlightedLines';
import type { CodeLanguage } from './types';
import { virtualWindow } from './virtualWindow';

export const EDITOR_OVERSCAN_LINES = 10;
/** Lines up to this long are drawn whole; longer ones around the columns in view. */
export const EDITOR_WHOLE_LINE_CHARS = 2000;
const OVERSCAN_COLUMNS = 200;

export interface EditorViewport {
  scrollTop: number;
  scrollLeft: number;
  width: number;
  height: number;
  lineHeight: number;
  charWidth: number;
}

export interface EditorLine {
  index: number;
  /** The first column drawn: 0 unless only part of a long line is drawn. */
  column: number;
  /** The characters drawn, from `column` on. */
  text: string;
  html: string;
}

/** The text of line `index` of `text`, whose line starts are `starts`, without its line feed. */
function lineText(text: string, starts: readonly number[], index: number): string {
  const start = starts[index] ?? text.length;
  const next = starts[index + 1];
  return text.slice(start, next === undefined ? text.length : next - 1);
}

export function editorLines(
  text: string,
  starts: readonly number[],
  viewport: EditorViewport,
  language: CodeLanguage,
): EditorLine[] {
  const { start, end } = virtualWindow(
    starts.length,
    viewport.scrollTop,
    viewport.height,
    viewport.lineHeight,
    EDITOR_OVERSCAN_LINES,
  );
  const firstColumn = Math.max(
    0,
    Math.floor(viewport.scrollLeft / viewport.charWidth) - OVERSCAN_COLUMNS,
  );
  const columns = Math.ceil(viewport.width / viewport.charWidth) + 2 * OVERSCAN_COLUMNS;
  const lines: EditorLine[] = [];
  for (let index = start; index < end; index += 1) {
    const whole = lineText(text, starts, index);
    // A tab's width depends on the column it stands at, so a line holding one is drawn whole.
    const cut = whole.length > EDITOR_WHOLE_LINE_CHARS && !whole.includes('\t');
    const column = cut ? Math.min(firstColumn, whole.length) : 0;
    lines.push({
      index,
      column,
      text: cut ? whole.slice(column, column + columns) : whole,
      html: '',
    });
  }
  // The drawn lines are coloured together, so a token running over a line end keeps its colour.
  const html = splitHighlightedLines(
    highlightCode(lines.map((line) => line.text).join('\n'), language),
  );
  lines.forEach((line, at) => {
    line.html = html[at] ?? '';
  });
  return lines;
}
