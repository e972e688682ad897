// indentJson's text written a piece at a time, so a large reply's first lines can be shown while
// the rest is still being written, and the writing can stop for input between pieces.
import { MAX_INDENT_LEVELS, indentJson, indentation } from './indentation';
import { compactJson, isContainer, nestsAtLeast } from './jsonText';

// A member of an object this shallow, and any container this wide, is opened entry by entry, so
// a large reply's outer structure never goes to the engine's writer in one piece. Entries of an
// array are written by that writer in runs of up to RUN_ENTRIES: a list of records thus comes a
// few hundred records at a time, with few and large pieces.
const OPENED_LEVELS = 3;
const OPENED_ENTRIES = 32;
const RUN_ENTRIES = 256;
const FIRST_RUN_ENTRIES = 8;

interface Frame {
  node: unknown[] | Record<string, unknown>;
  keys: string[] | null;
  next: number;
  level: number;
  /** Entries in the array's next run: few at first, for a quick first screen, then more. */
  run: number;
}

type Container = unknown[] | Record<string, unknown>;

/** The number of entries, counted no further than `limit` + 1. */
function entriesBeyond(node: Container, limit: number): number {
  if (Array.isArray(node)) return node.length;
  let count = 0;
  for (const key in node) {
    if (Object.hasOwn(node, key) && ++count > limit) break;
  }
  return count;
}

/** `value` inside `level` arrays, written by the engine with two-blank indentation. */
function writtenInside(value: unknown, level: number): string {
  let wrapped = value;
  for (let depth = 0; depth < level; depth += 1) wrapped = [wrapped];
  return JSON.stringify(wrapped, null, 2);
}

// Each of `level` wrapping arrays opens with "[", a line feed and its entry's indentation, and
// closes with a line feed, its own indentation and "]".
const wrapHead = (level: number) => 4 * level + level * (level - 1);
const wrapTail = (level: number) => 2 * level + level * (level - 1);

/** The engine's own indented text of a container standing `level` levels deep. */
function nativelyIndented(node: Container, level: number): string {
  const text = writtenInside(node, level);
  return text.slice(wrapHead(level), text.length - wrapTail(level));
}

/**
 * The engine's own text of some entries of an array standing `level` levels deep: from the line
 * feed before the first entry to the end of the last, without the commas around the run.
 */
function nativeEntries(entries: unknown[], level: number): string {
  const text = writtenInside(entries, level);
  return text.slice(wrapHead(level) + 1, text.length - wrapTail(level) - 2 - 2 * level);
}

/**
 * Whether an entry standing `level` deep is opened rather than written by the engine. From the
 * indentation limit on, containers are written compact and never opened.
 */
function opens(entry: unknown, level: number, inObject: boolean): boolean {
  if (!isContainer(entry) || level >= MAX_INDENT_LEVELS) return false;
  const entries = entriesBeyond(entry, OPENED_ENTRIES);
  if (entries === 0) return false;
  return (
    (inObject && level < OPENED_LEVELS) ||
    entries > OPENED_ENTRIES ||
    // A container at the indentation limit is written compact, so those above it are opened.
    nestsAtLeast(entry, MAX_INDENT_LEVELS - level)
  );
}

/** The pieces of indentJson(value), in order; joined they are exactly its text. */
export function* indentedJsonPieces(value: unknown): Generator<string, void, undefined> {
  if (!isContainer(value) || entriesBeyond(value, 0) === 0) {
    yield indentJson(value);
    return;
  }
  const stack: Frame[] = [];
  const open = (node: Container, level: number): string => {
    stack.push({
      node,
      keys: Array.isArray(node) ? null : Object.keys(node),
      next: 0,
      level,
      run: FIRST_RUN_ENTRIES,
    });
    return Array.isArray(node) ? '[' : '{';
  };
  yield open(value, 0);
  for (let frame = stack.at(-1); frame !== undefined; frame = stack.at(-1)) {
    const { node, keys, level } = frame;
    const count = keys ? keys.length : (node as unknown[]).length;
    const comma = frame.next > 0 ? ',' : '';
    if (frame.next === count) {
      stack.pop();
      yield `\n${indentation(level)}${keys ? '}' : ']'}`;
      continue;
    }
    if (keys === null && level + 1 < MAX_INDENT_LEVELS) {
      const items = node as unknown[];
      let end = frame.next;
      while (end < count && end - frame.next < frame.run && !opens(items[end], level + 1, false))
        end += 1;
      if (end > frame.next) {
        yield comma + nativeEntries(items.slice(frame.next, end), level);
        frame.next = end;
        frame.run = Math.min(2 * frame.run, RUN_ENTRIES);
        continue;
      }
    }
    const key = keys ? (keys[frame.next] as string) : null;
    const child =
      key === null ? (node as unknown[])[frame.next] : (node as Record<string, unknown>)[key];
    let piece = `${comma}\n${indentation(level + 1)}`;
    if (key !== null) piece += `${JSON.stringify(key)}: `;
    frame.next += 1;
    if (opens(child, level + 1, key !== null)) yield piece + open(child as Container, level + 1);
    else if (isContainer(child))
      yield (
        piece +
        (level + 1 >= MAX_INDENT_LEVELS ? compactJson(child) : nativelyIndented(child, level + 1))
      );
    else yield piece + (JSON.stringify(child) ?? 'null');
  }
}

// Written pieces are joined into blocks of about this many characters as they come: a large text
// is then never held as hundreds of thousands of small strings.
const BLOCK_CHARS = 1 << 22;

/** Writes indentJson's text in steps and keeps what is written. */
export class IndentedJsonWriter {
  private readonly blocks: string[] = [];
  private pieces: string[] = [];
  private pieceChars = 0;
  private readonly source: Generator<string, void, undefined>;
  // Counted only while writing the first lines.
  private lineFeeds = 0;
  private finished = false;

  constructor(
    value: unknown,
    private readonly blockChars = BLOCK_CHARS,
  ) {
    this.source = indentedJsonPieces(value);
  }

  get done(): boolean {
    return this.finished;
  }

  /** Writes until `lines` lines are complete or the text ends; true once it has ended. */
  writeLines(lines: number): boolean {
    while (!this.finished && this.lineFeeds < lines) {
      const piece = this.take();
      for (let at = piece.indexOf('\n'); at !== -1; at = piece.indexOf('\n', at + 1))
        this.lineFeeds += 1;
    }
    return this.finished;
  }

  /** Writes until `deadline` (on `now`'s clock) or the end; true once the text has ended. */
  writeUntil(deadline: number, now: () => number = () => performance.now()): boolean {
    // Pieces are runs of records at most, so the clock is read after each.
    while (!this.finished) {
      this.take();
      if (now() >= deadline) break;
    }
    return this.finished;
  }

  /** Everything written so far. */
  text(): string {
    this.closeBlock();
    if (this.blocks.length > 1) this.blocks.splice(0, this.blocks.length, this.blocks.join(''));
    return this.blocks[0] ?? '';
  }

  /** The complete lines written so far: the text up to its last line feed, or all of it at the end. */
  completeLines(): string {
    const text = this.text();
    return this.finished ? text : text.slice(0, Math.max(0, text.lastIndexOf('\n')));
  }

  private take(): string {
    const next = this.source.next();
    if (next.done) {
      this.finished = true;
      return '';
    }
    this.pieces.push(next.value);
    this.pieceChars += next.value.length;
    if (this.pieceChars >= this.blockChars) this.closeBlock();
    return next.value;
  }

  private closeBlock(): void {
    if (this.pieces.length === 0) return;
    this.blocks.push(this.pieces.join(''));
    this.pieces = [];
    this.pieceChars = 0;
  }
}
