import { afterEach, describe, expect, it, vi } from 'vitest';
import { generateId } from './ids';

describe('generateId', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('gives a v4 UUID where the platform has them', () => {
    expect(generateId('conn')).toMatch(
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
  });

  it('falls back to prefix, epoch milliseconds and a short base-36 tail', () => {
    vi.stubGlobal('crypto', {});
    const before = Date.now();
    const id = generateId('conn');
    const match = /^conn-(\d+)-([0-9a-z]{1,6})$/.exec(id);
    expect(match).not.toBeNull();
    expect(Number(match?.[1])).toBeGreaterThanOrEqual(before);
  });
});
