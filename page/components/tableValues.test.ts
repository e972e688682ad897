import { describe, expect, it } from 'vitest';
import { cellToText, compareVersionsDescending, truncateCellText } from './tableValues';

describe('cellToText', () => {
  it.each([
    [undefined, ''],
    [null, ''],
    ['a "b"', 'a "b"'],
    [true, 'true'],
    [false, 'false'],
    [12, '12'],
    [0.5, '0.5'],
    [-3, '-3'],
    [1e21, '1e+21'],
    [1e-7, '1e-7'],
    [123456789012, '123456789012'],
    [{ a: [1, { b: null }] }, '{"a":[1,{"b":null}]}'],
    [[1, 'x'], '[1,"x"]'],
  ])('%j gives %j', (value, text) => {
    expect(cellToText(value)).toBe(text);
  });
});

describe('compareVersionsDescending', () => {
  const sign = (a: string, b: string) => Math.sign(compareVersionsDescending(a, b));
  it.each([
    ['1.10', '1.9', -1],
    ['1.9', '1.10', 1],
    ['10', '9', -1],
    ['1.0', '1', 0],
    ['007', '7', 0],
    ['2', '10.0.1', 1],
    ['99999999999999999999', '99999999999999999998', -1],
    ['a', 'b', 1],
    ['b', 'a', -1],
    ['1.2-beta', '1.2', -1], // not a dotted number: descending text order
    [' 1', '2', 1],
    ['1.', '1', -1],
  ])('%j against %j gives %i', (a, b, expected) => {
    expect(sign(a, b)).toBe(expected);
  });

  it('sorts versions newest first', () => {
    expect(['1.9', '1.10', '2', '1.2'].sort(compareVersionsDescending)).toEqual([
      '2',
      '1.10',
      '1.9',
      '1.2',
    ]);
  });
});

describe('truncateCellText', () => {
  it.each([
    ['x'.repeat(500), 'x'.repeat(500)],
    [
      'x'.repeat(501),
      `${'x'.repeat(500)}… (truncated, 501 chars — see JSON/AQL view for full value)`,
    ],
    [
      'y'.repeat(12345),
      `${'y'.repeat(500)}… (truncated, ${(12345).toLocaleString()} chars — see JSON/AQL view for full value)`,
    ],
    [{ a: true }, '{"a":true}'],
    [true, 'true'],
  ])('shows %#', (value, shown) => {
    expect(truncateCellText(value)).toBe(shown);
  });
});
