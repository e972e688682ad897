import { describe, expect, it } from 'vitest';
import { DECODE_SLICE_BYTES, decodeBody } from './heldBody';

const oneShot = (bytes: Uint8Array) => new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);

/** `pad` ASCII bytes, then `tail`: the tail straddles the first slice's end as `offset` says. */
function across(offset: number, tail: number[]): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(DECODE_SLICE_BYTES - offset + tail.length);
  bytes.fill(0x61);
  bytes.set([0xef, 0xbb, 0xbf]); // a byte-order mark, which stays
  bytes.set(tail, DECODE_SLICE_BYTES - offset);
  return bytes;
}

describe('decodeBody', () => {
  // Sequences cut by a slice's end read as one; what is ill-formed reads as U+FFFD either way.
  it.each([
    ['a two-byte character', 1, [0xc3, 0xa9]],
    ['a four-byte character cut after one byte', 1, [0xf0, 0x9f, 0x98, 0x80]],
    ['a four-byte character cut after three bytes', 3, [0xf0, 0x9f, 0x98, 0x80]],
    ['an ill-formed byte at the cut', 0, [0xff, 0x41]],
    ['a sequence broken off at the cut', 1, [0xe2, 0x41]],
    ['a sequence cut short at the very end', 0, [0xe2, 0x82]],
    ['NUL and a line separator', 1, [0x00, 0xe2, 0x80, 0xa8]],
  ])('reads %s across the slices as in one piece', async (_name, offset, tail) => {
    const bytes = across(offset, tail);
    const text = await decodeBody(bytes.buffer);
    expect(text.length).toBe(oneShot(bytes).length);
    expect(text === oneShot(bytes)).toBe(true);
    expect(text.startsWith('\ufeffaaa')).toBe(true);
  });

  it('reads an empty body as empty text', async () => {
    await expect(decodeBody(new ArrayBuffer(0))).resolves.toBe('');
  });
});
