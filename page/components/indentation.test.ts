import { describe, expect, it } from 'vitest';
import { MAX_INDENT_LEVELS, indentJson } from './indentation';

/** `inner` inside `depth` levels of alternating arrays and objects. */
function nested(depth: number, inner: unknown): unknown {
  let value = inner;
  for (let level = depth; level > 0; level -= 1) value = level % 2 ? [value, 1] : { k: value };
  return value;
}

const withoutIndentation = (text: string) => text.replace(/^ +/gm, '');

describe('indentJson', () => {
  const MIXED = JSON.parse(
    '{"a\\"<&>":["x\\"\\\\y\\n",-2.5e-7,-0,1e400,true,null,"é\\u2028"],"e":{},"n":[],"__proto__":{"p":[[]]}}',
  ) as unknown;

  it.each([
    // Its innermost array stands at the limit, so the capped writer writes it.
    ['a value whose lines all stay within the limit', nested(MAX_INDENT_LEVELS - 3, MIXED)],
    ['a scalar', 'text'],
    ['an empty array', []],
  ])('writes %s as JSON.stringify does', (_name, value) => {
    expect(indentJson(value)).toBe(JSON.stringify(value, null, 2));
  });

  it.each([
    ['just past the limit', MAX_INDENT_LEVELS + 1],
    ['thousands of levels deep', 3000],
  ])('writes a value nested %s with capped indentation and the same content', (_name, depth) => {
    const value = nested(depth, MIXED);
    const text = indentJson(value);
    const lines = text.split('\n');
    expect(lines[1]).toBe('  {');
    expect(lines[MAX_INDENT_LEVELS]?.startsWith(`${' '.repeat(2 * MAX_INDENT_LEVELS)}`)).toBe(true);
    expect(Math.max(...lines.map((line) => /^ */.exec(line)?.[0].length ?? 0))).toBe(
      2 * MAX_INDENT_LEVELS,
    );
    // Only the indentation differs from what the native writer makes.
    expect(withoutIndentation(text)).toBe(withoutIndentation(JSON.stringify(value, null, 2)));
  });
});
