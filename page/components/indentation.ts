// Indentation that stops growing past a depth: a text nested thousands of levels deep would
// otherwise be indented to a size that grows with the square of its length.

/** Levels indented in full; deeper lines keep this level's indentation. */
export const MAX_INDENT_LEVELS = 64;

const INDENTS = Array.from({ length: MAX_INDENT_LEVELS + 1 }, (_, level) => '  '.repeat(level));

/** Two blanks per level, up to MAX_INDENT_LEVELS. */
export function indentation(level: number): string {
  return INDENTS[Math.min(Math.max(level, 0), MAX_INDENT_LEVELS)] as string;
}

type Container = unknown[] | Record<string, unknown>;

function isContainer(value: unknown): value is Container {
  return typeof value === 'object' && value !== null;
}

/** True when arrays and objects nest more than `limit` levels deep. Large replies pass here. */
function nestsDeeperThan(value: unknown, limit: number): boolean {
  const nodes: unknown[] = [value];
  const depths: number[] = [0];
  while (nodes.length > 0) {
    const node = nodes.pop();
    const depth = depths.pop() as number;
    if (typeof node !== 'object' || node === null) continue;
    if (depth >= limit) return true;
    if (Array.isArray(node)) {
      for (const child of node) {
        if (typeof child === 'object' && child !== null) {
          nodes.push(child);
          depths.push(depth + 1);
        }
      }
    } else {
      for (const key in node) {
        const child = (node as Record<string, unknown>)[key];
        if (typeof child === 'object' && child !== null) {
          nodes.push(child);
          depths.push(depth + 1);
        }
      }
    }
  }
  return false;
}

interface Frame {
  entries: Array<[string | null, unknown]>;
  next: number;
  close: string;
  level: number;
}

function frameOf(node: Container, level: number): Frame {
  const entries: Array<[string | null, unknown]> = Array.isArray(node)
    ? node.map((item) => [null, item])
    : Object.entries(node);
  return { entries, next: 0, close: Array.isArray(node) ? ']' : '}', level };
}

/** JSON.stringify(value, null, 2) written without recursion, its indentation capped. */
function writeCapped(value: unknown): string {
  const parts: string[] = [];
  const open = (node: unknown, level: number, stack: Frame[]) => {
    if (!isContainer(node)) {
      parts.push(JSON.stringify(node) ?? 'null');
      return;
    }
    const empty = Array.isArray(node) ? node.length === 0 : Object.keys(node).length === 0;
    if (empty) {
      parts.push(Array.isArray(node) ? '[]' : '{}');
      return;
    }
    parts.push(Array.isArray(node) ? '[' : '{');
    stack.push(frameOf(node, level));
  };
  const stack: Frame[] = [];
  open(value, 0, stack);
  for (let frame = stack.at(-1); frame !== undefined; frame = stack.at(-1)) {
    const entry = frame.entries[frame.next];
    if (entry === undefined) {
      stack.pop();
      parts.push(`\n${indentation(frame.level)}${frame.close}`);
      continue;
    }
    parts.push(`${frame.next > 0 ? ',' : ''}\n${indentation(frame.level + 1)}`);
    if (entry[0] !== null) parts.push(`${JSON.stringify(entry[0])}: `);
    frame.next += 1;
    open(entry[1], frame.level + 1, stack);
  }
  return parts.join('');
}

/**
 * The value as JSON.stringify(value, null, 2) writes it, except that lines nested deeper than
 * MAX_INDENT_LEVELS keep that level's indentation.
 */
export function indentJson(value: unknown): string {
  return nestsDeeperThan(value, MAX_INDENT_LEVELS)
    ? writeCapped(value)
    : JSON.stringify(value, null, 2);
}
