import { describe, expect, it } from 'vitest';
import { asText, readJson, responseJson, wrappedText } from './jsonValues';

describe('reading values of unknown shape', () => {
  it.each([
    ['{"a":1}', { a: 1 }],
    ['[]', []],
    ['null', null],
    ['{"a":', undefined],
    ['', undefined],
  ])('readJson(%j)', (text, expected) => {
    expect(readJson(text)).toEqual(expected);
  });

  it('takes the value a response was written from instead of reading the text again', () => {
    const value = { held: true };
    expect(responseJson('not json at all', value)).toBe(value);
    expect(responseJson('{"read":1}')).toEqual({ read: 1 });
  });

  it.each([
    [{ uid: { value: 'u::1' } }, 'u::1'],
    [{ uid: { value: '' } }, ''],
    [{ uid: { value: 7 } }, null],
    [{ uid: 'u::1' }, null],
    [{ uid: null }, null],
    [[{ uid: { value: 'u' } }], null],
    [undefined, null],
  ])('wrappedText(%j, "uid")', (value, expected) => {
    expect(wrappedText(value, 'uid')).toBe(expected);
  });

  it.each([
    ['text', 'text'],
    [12, '12'],
    [false, 'false'],
    [null, ''],
    [{ a: 1 }, ''],
  ])('asText(%j)', (value, expected) => {
    expect(asText(value)).toBe(expected);
  });
});
