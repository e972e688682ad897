import { describe, expect, it } from 'vitest';
import { narrowlyHeld } from './storageCost';

describe('narrowlyHeld', () => {
  // Texts within Latin-1 go through UTF-8 and back; any other is given back as it is.
  it.each([
    ['empty', ''],
    ['ASCII', '{"body":"x"}'],
    ['Latin-1 letters and controls', 'caf\u00e9 \u00ff\u0000\u0080\r\n'],
    ['a byte order mark', '\ufeffa'],
    ['a dash', 'a \u2013 b'],
    ['a lone surrogate', 'a\ud800b'],
    ['a pair of surrogates', 'a\ud83d\ude00b'],
  ])('keeps every character of %s', (_label, text) => {
    expect(narrowlyHeld(text)).toBe(text);
  });
});
