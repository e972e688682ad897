import { describe, expect, it } from 'vitest';
import { revealDelta, revealShift } from './revealSpan';

const VIEW = { top: 100, bottom: 600 };

describe('revealDelta', () => {
  it.each([
    ['a span in view stays', { top: 150, bottom: 550 }, 0],
    ['a span that fits, below the fold: its bottom to the bottom', { top: 400, bottom: 800 }, 200],
    ['a span too tall for the view: its top to the top', { top: 400, bottom: 1100 }, 300],
    ['a span starting above the view: its top back in', { top: 40, bottom: 300 }, -60],
    ['a span exactly as tall as the view', { top: 300, bottom: 800 }, 200],
  ])('%s', (_case, span, delta) => {
    expect(revealDelta(VIEW, span)).toBe(delta);
  });
});

describe('revealShift', () => {
  const below = { top: 500, bottom: 800 };
  it.each([
    [
      'the row above the result, both fitting: the result ends at the end',
      { top: 380, bottom: 480 },
      below,
      200,
    ],
    ['the result alone beside the form', { top: 600, bottom: 700 }, below, 200],
    ['the result alone without an action row', null, below, 200],
    // The reply must not lose its lines to the row: the row keeps what room is left above it.
    [
      'a row too far above to fit with the result: the result whole',
      { top: 150, bottom: 250 },
      below,
      200,
    ],
    [
      'a row above the view over a result in view: nothing moves',
      { top: 0, bottom: 80 },
      { top: 200, bottom: 550 },
      0,
    ],
    [
      'a result taller than the view: its top to the top',
      { top: 300, bottom: 380 },
      { top: 400, bottom: 1000 },
      300,
    ],
  ])('%s', (_case, actions, result, delta) => {
    expect(revealShift(VIEW, actions, result)).toBe(delta);
  });
});

describe('revealShift with a row to be kept (a failure said only there)', () => {
  it.each([
    [
      'a row too far above to fit with the result: the row at the top, the result under it',
      { top: 150, bottom: 250 },
      { top: 500, bottom: 800 },
      50,
    ],
    [
      'a result taller than the view: the row at the top',
      { top: 300, bottom: 380 },
      { top: 400, bottom: 1000 },
      200,
    ],
    [
      'a row above the view over a result in view: the row back in',
      { top: 0, bottom: 80 },
      { top: 200, bottom: 550 },
      -100,
    ],
  ])('%s', (_case, actions, result, delta) => {
    expect(revealShift(VIEW, actions, result, true)).toBe(delta);
  });
});
