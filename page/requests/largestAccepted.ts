// The longest list a store takes, found in few tries: each try of a long list is costly.

/**
 * The largest count from 1 to `most` that `accepts` takes, or 0 when it takes not even 1. It must
 * take every count below one it takes. The guess is tried with the count after it, which is
 * expected to be refused, so a right guess costs two tries (one when it is `most` or 0); a guess
 * that is off steps away from itself, doubling the step, then halves what lies between the
 * largest count taken and the smallest refused. Each count taken is larger than any before it, so
 * the last one taken is the answer.
 */
export function largestAccepted(
  most: number,
  guess: number,
  accepts: (count: number) => boolean,
): number {
  let taken = 0;
  let refused = most + 1;
  const tryCount = (count: number) => {
    if (accepts(count)) taken = count;
    else refused = count;
  };
  const start = Math.min(Math.max(guess, 1), most);
  if (guess >= 1 && start < most) tryCount(start + 1);
  if (start > taken && start < refused) tryCount(start);
  // Too high: down from the guess until a count is taken.
  for (let step = 1; taken === 0 && refused > 1; step *= 2) tryCount(Math.max(1, refused - step));
  // Too low: up from the guess until a count is refused.
  for (let step = 1; refused > most && taken < most; step *= 2)
    tryCount(Math.min(most, taken + step));
  while (refused - taken > 1) tryCount(Math.floor((taken + refused) / 2));
  return taken;
}
