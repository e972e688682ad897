import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeHost, type FakeHost } from '../test/fakeHost';
import { fetchHeldBody } from './heldBody';

const oneShot = (bytes: Uint8Array) => new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);

const SLICE = 16;

/** A byte-order mark and ASCII up to `offset` bytes before the first slice's end, then `tail`. */
function across(offset: number, tail: number[]): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(SLICE - offset + tail.length);
  bytes.fill(0x61);
  bytes.set([0xef, 0xbb, 0xbf]); // a byte-order mark, which stays
  bytes.set(tail, SLICE - offset);
  return bytes;
}

describe('fetchHeldBody', () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost({ slice: SLICE });
  });
  afterEach(() => host.uninstall());
  const offsets = (held: { id: string }) =>
    host.fetched.map((path) => Number(path.slice(`/reply-body/${held.id}/`.length)));

  // Sequences cut by a slice's end read as one; what is ill-formed reads as U+FFFD either way.
  it.each([
    ['a two-byte character', 1, [0xc3, 0xa9]],
    ['a four-byte character cut after one byte', 1, [0xf0, 0x9f, 0x98, 0x80]],
    ['a four-byte character cut after three bytes', 3, [0xf0, 0x9f, 0x98, 0x80]],
    [
      'a four-byte character spanning three slices',
      1,
      [0xf0, ...new Array(SLICE).fill(0x41), 0x9f],
    ],
    ['an ill-formed byte at the cut', 0, [0xff, 0x41]],
    ['a sequence broken off at the cut', 1, [0xe2, 0x41]],
    ['a sequence cut short at the very end', 0, [0xe2, 0x82]],
    ['NUL and a line separator', 1, [0x00, 0xe2, 0x80, 0xa8]],
  ])('reads %s across the slices as in one piece', async (_name, offset, tail) => {
    const bytes = across(offset, tail);
    const held = host.holdBody(bytes);
    const text = await fetchHeldBody(held);
    expect(text === oneShot(bytes)).toBe(true);
    expect(text.startsWith('\ufeffaaa')).toBe(true);
    expect(offsets(held)).toEqual(
      Array.from({ length: Math.ceil(bytes.byteLength / SLICE) }, (_, i) => i * SLICE),
    );
  });

  it.each([
    ['exactly one slice', 'b'.repeat(SLICE)],
    ['empty', ''],
  ])('reads a body %s long with one fetch', async (_name, body) => {
    const held = host.holdBody(body);
    await expect(fetchHeldBody(held)).resolves.toBe(body);
    expect(offsets(held)).toEqual([0]);
  });

  it('says the response was dropped when the host forgot the body before it was read', async () => {
    // At most eight wait, each for 30 s: an id the host no longer holds answers 404.
    await expect(fetchHeldBody({ id: 'f'.repeat(32), bytes: 40 })).rejects.toBe(
      'The response was dropped before it could be shown; send the request again.',
    );
  });

  it('fails with a clear text when the host has no more of the body', async () => {
    const held = host.holdBody('a'.repeat(20));
    await expect(fetchHeldBody({ ...held, bytes: 40 })).rejects.toBe(
      'Failed to read response body: the body could not be fetched from the program (status 404)',
    );
    expect(offsets(held)).toEqual([0, 16, 20]);
  });
});
