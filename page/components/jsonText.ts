// JSON text of a value of any depth. The engine's own writer recurses and throws on a value
// nested some thousands of levels deep, which any server can send.

type Container = unknown[] | Record<string, unknown>;

export function isContainer(value: unknown): value is Container {
  return typeof value === 'object' && value !== null;
}

/**
 * True when arrays and objects nest `limit` levels deep or deeper. The walk goes no deeper than
 * `limit` (at most a few hundred here), so a value of any depth is safe, and it makes no lists:
 * large replies pass here.
 */
export function nestsAtLeast(value: unknown, limit: number): boolean {
  if (!isContainer(value)) return false;
  if (limit <= 0) return true;
  if (Array.isArray(value)) return value.some((child) => nestsAtLeast(child, limit - 1));
  for (const key in value) {
    if (Object.hasOwn(value, key) && nestsAtLeast(value[key], limit - 1)) return true;
  }
  return false;
}

interface Frame {
  node: Container;
  /** An object's own keys; null for an array. */
  keys: string[] | null;
  count: number;
  next: number;
  level: number;
  /** Entries go on lines of their own; false writes the container on one line. */
  indented: boolean;
}

export interface LineIndentation {
  /** The blanks that start a line `level` levels deep. */
  of: (level: number) => string;
  /** Containers standing this deep or deeper are written on one line. */
  maxLevels: number;
}

/**
 * Writes `value` without recursion: compact, or with `lines` as JSON.stringify(value, null, 2)
 * except that a container standing `lines.maxLevels` deep or deeper is written compact on the
 * line where it starts. No line is then indented more than that, and the text grows with the
 * value, never with the square of its depth.
 */
export function writeJson(value: unknown, lines?: LineIndentation): string {
  let text = '';
  const stack: Frame[] = [];
  const open = (node: unknown, level: number) => {
    if (!isContainer(node)) {
      text += JSON.stringify(node) ?? 'null';
      return;
    }
    const keys = Array.isArray(node) ? null : Object.keys(node);
    const count = keys ? keys.length : (node as unknown[]).length;
    if (count === 0) {
      text += keys ? '{}' : '[]';
      return;
    }
    text += keys ? '{' : '[';
    const indented = lines !== undefined && level < lines.maxLevels;
    stack.push({ node, keys, count, next: 0, level, indented });
  };
  open(value, 0);
  for (let frame = stack.at(-1); frame !== undefined; frame = stack.at(-1)) {
    const { node, keys, level, indented } = frame;
    if (frame.next === frame.count) {
      stack.pop();
      if (indented) text += `\n${lines?.of(level)}`;
      text += keys ? '}' : ']';
      continue;
    }
    if (frame.next > 0) text += ',';
    if (indented) text += `\n${lines?.of(level + 1)}`;
    const key = keys ? (keys[frame.next] as string) : null;
    if (key !== null) text += `${JSON.stringify(key)}:${indented ? ' ' : ''}`;
    const child =
      key === null ? (node as unknown[])[frame.next] : (node as Record<string, unknown>)[key];
    frame.next += 1;
    open(child, level + 1);
  }
  return text;
}

// Deeper than this the engine's own writer is not tried: it may recurse until it fails, which
// WebKit's takes a second to do at 100,000 levels.
const NATIVE_DEPTH = 512;

/** JSON.stringify(value) for a value of any depth; undefined gives "null". */
export function compactJson(value: unknown): string {
  return nestsAtLeast(value, NATIVE_DEPTH) ? writeJson(value) : (JSON.stringify(value) ?? 'null');
}
