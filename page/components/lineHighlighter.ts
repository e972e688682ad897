// The highlighted markup of a text line by line, made for a line only when it is asked for where
// that gives the same markup as highlighting the whole text: large JSON replies are drawn in parts.
import { lineStartOffsets } from './foldRanges';
import { highlightCode, highlightJson } from './highlight';
import { splitHighlightedLines } from './highlightedLines';
import type { CodeLanguage } from './types';

export interface HighlightedLines {
  count: number;
  /** The markup of one line; '' past the end. */
  at: (index: number) => string;
}

/**
 * True when no JSON token of the text runs past its line: every string closes on the line it
 * opens and no key finds its colon on a later line. Re-indented JSON always passes, as it holds
 * no raw line feed in a string. Strings are read as the highlighter reads them.
 */
export function jsonTokensStayOnTheirLines(text: string): boolean {
  const string = /"[^"\\\n]*(?:\\(?:u[0-9a-fA-F]{4}|[^u\n])[^"\\\n]*)*"/y;
  const colonOnLaterLine = /[^\S\n]*\n\s*:/y;
  for (let at = text.indexOf('"'); at !== -1; at = text.indexOf('"', string.lastIndex)) {
    string.lastIndex = at;
    if (!string.test(text)) return false;
    colonOnLaterLine.lastIndex = string.lastIndex;
    if (colonOnLaterLine.test(text)) return false;
  }
  return true;
}

export function highlightLines(text: string, language: CodeLanguage): HighlightedLines {
  if (language !== 'json' || !jsonTokensStayOnTheirLines(text)) {
    const lines = splitHighlightedLines(highlightCode(text, language));
    return { count: lines.length, at: (index) => lines[index] ?? '' };
  }
  return highlightJsonLineByLine(text, lineStartOffsets(text));
}

/**
 * JSON markup made one line at a time, for a text whose tokens are known to stay on their lines
 * (as jsonTokensStayOnTheirLines tells, or JSON.stringify's indented text); `starts` are its line starts.
 */
export function highlightJsonLineByLine(text: string, starts: readonly number[]): HighlightedLines {
  const made = new Map<number, string>();
  return {
    count: starts.length,
    at: (index) => {
      const start = starts[index];
      if (start === undefined) return '';
      let html = made.get(index);
      if (html === undefined) {
        const next = starts[index + 1];
        html = highlightJson(text.slice(start, next === undefined ? text.length : next - 1));
        made.set(index, html);
      }
      return html;
    },
  };
}
