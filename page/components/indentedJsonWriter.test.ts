import { describe, expect, it } from 'vitest';
import { MAX_INDENT_LEVELS, indentJson } from './indentation';
import { IndentedJsonWriter, indentedJsonPieces } from './indentedJsonWriter';

function nested(depth: number, inner: unknown): unknown {
  let value = inner;
  for (let level = depth; level > 0; level -= 1) value = level % 2 ? [value, 1] : { k: value };
  return value;
}

const MIXED = JSON.parse(
  '{"a\\"<&>":["x\\"\\\\y\\n",-2.5e-7,-0,1e400,true,null,"é\\u2028"],"e":{},"n":[],"__proto__":{"p":[[]]}}',
) as unknown;
const records = (count: number) =>
  Array.from({ length: count }, (_, n) => ({ n, name: { value: `r${n}` }, tags: [n, [], {}] }));

describe('indentedJsonPieces', () => {
  it.each([
    ['a scalar', 'text'],
    ['null', null],
    ['an empty object', {}],
    ['mixed content', MIXED],
    ['a list of records wider than one piece', records(100)],
    ['records inside a one-member object', { items: records(40) }],
    ['small containers deep down, written whole', nested(8, MIXED)],
    [
      'a wide object deep down',
      nested(6, Object.fromEntries(records(40).map((r) => [`k${r.n}`, r]))),
    ],
    ['a value nested just within the limit', nested(MAX_INDENT_LEVELS - 3, MIXED)],
    ['a value nested past the limit', nested(MAX_INDENT_LEVELS + 5, MIXED)],
    ['a value thousands of levels deep', nested(3000, MIXED)],
  ])('joined, writes %s exactly as indentJson', (_name, value) => {
    expect([...indentedJsonPieces(value)].join('')).toBe(indentJson(value));
  });

  it('gives a list of records a record at a time', () => {
    expect([...indentedJsonPieces(records(100))].length).toBeGreaterThan(100);
  });
});

describe('IndentedJsonWriter', () => {
  const value = { items: records(500) };
  const full = indentJson(value);

  it('writes the first lines without writing the rest, then goes on where it stopped', () => {
    const writer = new IndentedJsonWriter(value);
    expect(writer.writeLines(20)).toBe(false);
    const first = writer.completeLines();
    expect(first.split('\n').length).toBeGreaterThanOrEqual(20);
    expect(full.startsWith(`${first}\n`)).toBe(true);
    expect(first.length).toBeLessThan(full.length / 10);
    expect(writer.writeUntil(Infinity)).toBe(true);
    expect(writer.text()).toBe(full);
    expect(writer.completeLines()).toBe(full);
  });

  it('gives the same text when what it writes is kept in many small blocks', () => {
    const writer = new IndentedJsonWriter(value, 100);
    writer.writeLines(30);
    expect(full.startsWith(`${writer.completeLines()}\n`)).toBe(true);
    writer.writeUntil(Infinity);
    expect(writer.text()).toBe(full);
  });

  it('stops at its deadline and ends after a bounded number of steps', () => {
    let clock = 0;
    const writer = new IndentedJsonWriter(value);
    let steps = 0;
    while (!writer.writeUntil(clock + 1, () => (clock += 1)) && steps < 10_000) steps += 1;
    expect(steps).toBeGreaterThan(1);
    expect(writer.done).toBe(true);
    expect(writer.text()).toBe(full);
  });

  it('is done at once for a small value', () => {
    const writer = new IndentedJsonWriter({ a: 1 });
    expect(writer.writeLines(200)).toBe(true);
    expect(writer.completeLines()).toBe('{\n  "a": 1\n}');
  });
});
