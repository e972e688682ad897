import { describe, expect, it } from 'vitest';
import { largestAccepted } from './largestAccepted';

/** A store that takes up to `answer`, and the counts it was asked to take. */
function store(answer: number) {
  const tried: number[] = [];
  return {
    tried,
    accepts: (count: number) => {
      tried.push(count);
      return count <= answer;
    },
  };
}

// Every store of up to 12, with every guess: right, too high, too low, out of bounds.
const CASES = Array.from({ length: 12 }, (_, i) => i + 1).flatMap((most) =>
  Array.from({ length: most + 1 }, (_, answer) =>
    Array.from({ length: most + 4 }, (_, g) => [most, answer, g - 1] as const),
  ).flat(),
);

describe('largestAccepted', () => {
  it('finds the largest count taken, the last count taken being it, whatever the guess', () => {
    for (const [most, answer, guess] of CASES) {
      const { tried, accepts } = store(answer);
      const found = largestAccepted(most, guess, accepts);
      const taken = tried.filter((count) => count <= answer);
      expect({ most, answer, guess, found, last: taken.at(-1) ?? 0 }).toEqual({
        most,
        answer,
        guess,
        found: answer,
        last: answer,
      });
      // The same count is never tried twice, nor any beyond the bounds.
      expect(new Set(tried).size).toBe(tried.length);
      expect(tried.every((count) => count >= 1 && count <= most)).toBe(true);
      // A right guess is confirmed by the count after it being refused.
      if (guess === answer)
        expect(tried).toEqual(
          answer < most && answer > 0 ? [answer + 1, answer] : [Math.max(answer, 1)],
        );
    }
  });
});
