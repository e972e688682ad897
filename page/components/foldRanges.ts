// Foldable blocks of a text: for each line that opens a block, the later line that closes it.
import type { CodeLanguage } from './types';

/** For each line that opens a block, the line that closes it; a Map is one. */
export interface FoldMap extends Iterable<[number, number]> {
  readonly size: number;
  get(line: number): number | undefined;
  has(line: number): boolean;
  keys(): Iterable<number>;
}

/** Fold ends in a list indexed by line (-1 for none): far cheaper to fill than a Map of as many entries. */
class LineFoldList implements FoldMap {
  constructor(
    private readonly ends: readonly number[],
    readonly size: number,
  ) {}

  get(line: number): number | undefined {
    const end = this.ends[line];
    return end !== undefined && end >= 0 ? end : undefined;
  }

  has(line: number): boolean {
    return this.get(line) !== undefined;
  }

  *keys(): Generator<number> {
    for (const [line] of this) yield line;
  }

  *[Symbol.iterator](): Generator<[number, number]> {
    for (let line = 0; line < this.ends.length; line += 1) {
      const end = this.ends[line] ?? -1;
      if (end >= 0) yield [line, end];
    }
  }
}

export function lineStartOffsets(text: string): number[] {
  const starts = [0];
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) starts.push(i + 1);
  return starts;
}

/** The line holding a position: the last line whose start is not after it. */
export function lineIndexAt(lineStarts: readonly number[], position: number): number {
  let low = 0;
  let high = lineStarts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if ((lineStarts[mid] ?? 0) <= position) low = mid;
    else high = mid - 1;
  }
  return low;
}

const LINE_FEED = 10;
const SPACE = 32;
const QUOTE = 34;
const BACKSLASH = 92;
const OPEN_BRACE = 123;
const CLOSE_BRACE = 125;
const OPEN_BRACKET = 91;
const CLOSE_BRACKET = 93;

// Character codes rather than one-character strings: large replies pass through here.
export function jsonFoldRanges(text: string): Map<number, number> {
  const folds = new Map<number, number>();
  const stack: number[] = [];
  let line = 0;
  let inString = false;
  for (let i = 0; i < text.length; i += 1) {
    const ch = text.charCodeAt(i);
    if (ch === LINE_FEED) line += 1;
    if (inString) {
      if (ch === BACKSLASH) {
        // The escaped character is ordinary, but a line feed still counts as a line.
        if (text.charCodeAt(i + 1) === LINE_FEED) line += 1;
        i += 1;
      } else if (ch === QUOTE) inString = false;
      continue;
    }
    if (ch === QUOTE) inString = true;
    else if (ch === OPEN_BRACE || ch === OPEN_BRACKET) stack.push(line);
    else if (ch === CLOSE_BRACE || ch === CLOSE_BRACKET) {
      const start = stack.pop();
      if (start !== undefined && line > start) folds.set(start, line);
    }
  }
  return folds;
}

const NAME = '[A-Za-z_][A-Za-z0-9_:.-]*';
const XML_FORMS = new RegExp(
  [
    '<!--[\\s\\S]*?-->',
    '<!\\[CDATA\\[[\\s\\S]*?\\]\\]>',
    '<\\?[\\s\\S]*?\\?>',
    '<!DOCTYPE[^>]*>',
    `</(${NAME})\\s*>`,
    `<(${NAME})(?:"[^"]*"|'[^']*'|[^>])*?(/?)>`,
  ].join('|'),
  'g',
);

export function xmlFoldRanges(text: string): Map<number, number> {
  const folds = new Map<number, number>();
  const starts = lineStartOffsets(text);
  const stack: { name: string; line: number }[] = [];
  for (const match of text.matchAll(XML_FORMS)) {
    const [, endName, startName, selfClosing] = match;
    const line = lineIndexAt(starts, match.index);
    if (startName !== undefined) {
      if (selfClosing !== '/') stack.push({ name: startName, line });
    } else if (endName !== undefined) {
      let top = stack.length - 1;
      while (top >= 0 && stack[top]?.name !== endName) top -= 1;
      if (top < 0) continue;
      const entry = stack[top];
      stack.length = top;
      if (entry && line > entry.line) folds.set(entry.line, line);
    }
  }
  return folds;
}

const COMMA = 44;

export interface IndentedJsonLayout {
  lineStarts: number[];
  folds: FoldMap;
}

/**
 * Line starts and folds of JSON as JSON.stringify writes it with indentation, in one pass over the
 * lines, which may be read in steps. There no string holds a raw line feed and every line ends in
 * what it does to blocks: in "{" or "[" when it opens one, in "}" or "]" (a comma aside) when it
 * closes one, unless that closes a block opened on the same line.
 */
export class IndentedJsonLayoutReader {
  private readonly lineStarts: number[] = [];
  private readonly ends: number[] = [];
  private readonly open: number[] = [];
  private count = 0;
  private start = 0;
  private finished = false;

  constructor(private readonly text: string) {}

  /** Reads lines until `deadline` (on `now`'s clock) or the end; true once all are read. */
  readUntil(deadline: number, now: () => number = () => performance.now()): boolean {
    const { text, lineStarts, ends, open } = this;
    while (!this.finished) {
      for (let step = 0; step < 4096 && !this.finished; step += 1) {
        const line = lineStarts.length;
        const start = this.start;
        const feed = text.indexOf('\n', start);
        const end = feed === -1 ? text.length : feed;
        lineStarts.push(start);
        ends.push(-1);
        let last = end - 1;
        if (last > start && text.charCodeAt(last) === COMMA) last -= 1;
        const tail = last >= start ? text.charCodeAt(last) : -1;
        if (tail === OPEN_BRACE || tail === OPEN_BRACKET) open.push(line);
        else if (tail === CLOSE_BRACE || tail === CLOSE_BRACKET) {
          // Only a bracket alone on its line closes a block: one after anything else ends a
          // block written whole on this line, as past the indentation limit.
          const alone = last === start || text.charCodeAt(last - 1) === SPACE;
          const opened = alone ? open.pop() : undefined;
          if (opened !== undefined) {
            ends[opened] = line;
            this.count += 1;
          }
        }
        if (feed === -1) this.finished = true;
        else this.start = feed + 1;
      }
      if (now() >= deadline) break;
    }
    return this.finished;
  }

  /** The layout of the lines read so far. */
  layout(): IndentedJsonLayout {
    return { lineStarts: this.lineStarts, folds: new LineFoldList(this.ends, this.count) };
  }
}

export function indentedJsonLayout(text: string): IndentedJsonLayout {
  const reader = new IndentedJsonLayoutReader(text);
  reader.readUntil(Infinity);
  return reader.layout();
}

export function computeFoldRanges(text: string, language: CodeLanguage): FoldMap {
  if (language === 'json') return jsonFoldRanges(text);
  if (language === 'xml') return xmlFoldRanges(text);
  return new Map();
}

/** The line indexes left visible once the folded blocks are hidden, in order. */
export function visibleLineIndexes(
  lineCount: number,
  folds: FoldMap,
  folded: ReadonlySet<number>,
): number[] {
  if (folded.size === 0) return Array.from({ length: lineCount }, (_, line) => line);
  const visible: number[] = [];
  let hiddenUntil = -1;
  for (let line = 0; line < lineCount; line += 1) {
    if (line > hiddenUntil) visible.push(line);
    // A folded block hides its lines even when its own start line is hidden by another one.
    const end = folded.has(line) ? folds.get(line) : undefined;
    if (end !== undefined && end > hiddenUntil) hiddenUntil = end;
  }
  return visible;
}
