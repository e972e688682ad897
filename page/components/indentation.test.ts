import { describe, expect, it } from 'vitest';
import { MAX_INDENT_LEVELS, indentJson } from './indentation';
import { compactJson } from './jsonText';

/** `inner` inside `depth` levels of alternating arrays and objects. */
function nested(depth: number, inner: unknown): unknown {
  let value = inner;
  for (let level = depth; level > 0; level -= 1) value = level % 2 ? [value, 1] : { k: value };
  return value;
}

const MIXED = JSON.parse(
  '{"a\\"<&>":["x\\"\\\\y\\n",-2.5e-7,-0,1e400,true,null,"é\\u2028"],"e":{},"n":[],"__proto__":{"p":[[]]}}',
) as unknown;

describe('indentJson', () => {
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
    ['a hundred thousand levels deep', 100_000],
  ])(
    'writes a value nested %s compact from the limit on, with the same content',
    (_name, depth) => {
      const value = nested(depth, MIXED);
      const text = indentJson(value);
      const lines = text.split('\n');
      expect(lines[1]).toBe('  {');
      expect(lines[MAX_INDENT_LEVELS]?.startsWith(`${' '.repeat(2 * MAX_INDENT_LEVELS)}`)).toBe(
        true,
      );
      expect(Math.max(...lines.map((line) => /^ */.exec(line)?.[0].length ?? 0))).toBe(
        2 * MAX_INDENT_LEVELS,
      );
      // Every level past the limit stays on the line of the container at the limit.
      expect(lines.length).toBeLessThan(4 * MAX_INDENT_LEVELS);
      expect(compactJson(JSON.parse(text))).toBe(compactJson(value));
    },
  );
});

describe('compactJson', () => {
  it.each([
    [
      'a flat value',
      '{"a\\"<&>":["x\\n",-2.5e-7,true,null,"é"],"e":{},"n":[],"__proto__":{"p":[[]]}}',
    ],
    ['a value 100,000 levels deep', `${'[{"k":'.repeat(100_000)}1${'}]'.repeat(100_000)}`],
  ])('writes %s as the compact text it was read from', (_name, text) => {
    expect(compactJson(JSON.parse(text))).toBe(text);
  });
});
