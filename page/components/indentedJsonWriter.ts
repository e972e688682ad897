// indentJson's text written a piece at a time, so a large reply's first lines can be shown while
// the rest is still being written, and the writing can stop for input between pieces.
import { MAX_INDENT_LEVELS, indentJson, indentation } from './indentation';

// Containers this shallow, or this wide, are opened entry by entry; anything else is one piece
// from the engine's own writer. A list of records thus comes a record at a time.
const OPENED_LEVELS = 3;
const OPENED_ENTRIES = 32;

interface Frame {
  node: unknown[] | Record<string, unknown>;
  keys: string[] | null;
  next: number;
  level: number;
}

type Container = unknown[] | Record<string, unknown>;

function isContainer(value: unknown): value is Container {
  return typeof value === 'object' && value !== null;
}

/** The number of entries, counted no further than `limit` + 1. */
function entriesBeyond(node: Container, limit: number): number {
  if (Array.isArray(node)) return node.length;
  let count = 0;
  for (const key in node) {
    if (Object.hasOwn(node, key) && ++count > limit) break;
  }
  return count;
}

/** Whether a container lies `limit` levels below `node`; walks without making lists. */
function nestsAtLeast(node: unknown, limit: number): boolean {
  if (typeof node !== 'object' || node === null) return false;
  if (limit <= 0) return true;
  if (Array.isArray(node)) return node.some((child) => nestsAtLeast(child, limit - 1));
  for (const key in node) {
    if (nestsAtLeast((node as Record<string, unknown>)[key], limit - 1)) return true;
  }
  return false;
}

/** The pieces of indentJson(value), in order; joined they are exactly its text. */
export function* indentedJsonPieces(value: unknown): Generator<string, void, undefined> {
  if (!isContainer(value) || entriesBeyond(value, 0) === 0) {
    yield indentJson(value);
    return;
  }
  const stack: Frame[] = [];
  const open = (node: Container, level: number): string => {
    stack.push({ node, keys: Array.isArray(node) ? null : Object.keys(node), next: 0, level });
    return Array.isArray(node) ? '[' : '{';
  };
  yield open(value, 0);
  for (let frame = stack.at(-1); frame !== undefined; frame = stack.at(-1)) {
    const { node, keys, level } = frame;
    const count = keys ? keys.length : (node as unknown[]).length;
    if (frame.next === count) {
      stack.pop();
      yield `\n${indentation(level)}${keys ? '}' : ']'}`;
      continue;
    }
    const key = keys ? (keys[frame.next] as string) : null;
    const child =
      key === null ? (node as unknown[])[frame.next] : (node as Record<string, unknown>)[key];
    let piece = `${frame.next > 0 ? ',' : ''}\n${indentation(level + 1)}`;
    if (key !== null) piece += `${JSON.stringify(key)}: `;
    frame.next += 1;
    const entries = isContainer(child) ? entriesBeyond(child, OPENED_ENTRIES) : 0;
    if (!isContainer(child) || entries === 0) {
      yield piece + (JSON.stringify(child) ?? 'null');
    } else if (
      level + 1 < OPENED_LEVELS ||
      entries > OPENED_ENTRIES ||
      nestsAtLeast(child, MAX_INDENT_LEVELS - level - 1)
    ) {
      yield piece + open(child, level + 1);
    } else {
      // The engine writes no line feed inside a string, so every one it writes starts a line.
      yield piece + JSON.stringify(child, null, 2).replaceAll('\n', `\n${indentation(level + 1)}`);
    }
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
    while (!this.finished) {
      for (let step = 0; step < 64 && !this.finished; step += 1) this.take();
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
