import { describe, expect, it } from 'vitest';
import { toTextAreaLineEnds } from './lineEnds';

describe('toTextAreaLineEnds', () => {
  it.each([
    ['line feeds alone, unchanged', 'a\nb\n', 'a\nb\n'],
    ['carriage return and line feed, one line feed', 'a\r\nb\r\n', 'a\nb\n'],
    ['a lone carriage return, a line feed', 'a\rb\r', 'a\nb\n'],
    ['mixed, one line feed per line end', 'a\r\r\nb\n\rc', 'a\n\nb\n\nc'],
    ['no line end', 'abc', 'abc'],
    ['empty', '', ''],
  ])('%s', (_name, text, expected) => {
    expect(toTextAreaLineEnds(text)).toBe(expected);
  });
});
