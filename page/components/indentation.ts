// Indentation that stops growing past a depth: a text nested thousands of levels deep would
// otherwise be indented to a size that grows with the square of its length.
import { nestsAtLeast, writeJson } from './jsonText';

/** Levels indented in full; deeper containers are written on one line at this level. */
export const MAX_INDENT_LEVELS = 64;

const INDENTS = Array.from({ length: MAX_INDENT_LEVELS + 1 }, (_, level) => '  '.repeat(level));

/** Two blanks per level, up to MAX_INDENT_LEVELS. */
export function indentation(level: number): string {
  return INDENTS[Math.min(Math.max(level, 0), MAX_INDENT_LEVELS)] as string;
}

/**
 * The value as JSON.stringify(value, null, 2) writes it, except that a container standing
 * MAX_INDENT_LEVELS deep or deeper is written compact on the line where it starts.
 */
export function indentJson(value: unknown): string {
  return nestsAtLeast(value, MAX_INDENT_LEVELS)
    ? writeJson(value, { of: indentation, maxLevels: MAX_INDENT_LEVELS })
    : JSON.stringify(value, null, 2);
}
