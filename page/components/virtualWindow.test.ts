import { describe, expect, it } from 'vitest';
import { typicalHeight } from './virtualWindow';

describe('typicalHeight', () => {
  it.each([
    { heights: [], typical: 0 },
    { heights: [0, 0], typical: 0 },
    { heights: [49, 49, 49], typical: 49 },
    // A few tall rows among short ones, the first of them tall.
    { heights: [200, 33, 33, 33, 33, 33, 200], typical: 33 },
    // Of two rows, the shorter.
    { heights: [480, 33], typical: 33 },
  ])('takes $typical for rows of $heights', ({ heights, typical }) => {
    expect(typicalHeight(heights)).toBe(typical);
  });
});
