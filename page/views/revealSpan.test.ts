import { describe, expect, it } from 'vitest';
import { revealDelta, revealedSpan } from './revealSpan';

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

describe('revealedSpan', () => {
  const result = { top: 500, bottom: 900 };
  it.each([
    ['from the action row above the result', { top: 380, bottom: 480 }, { top: 380, bottom: 900 }],
    ['the result alone beside the form', { top: 600, bottom: 700 }, result],
    ['the result alone without an action row', null, result],
  ])('%s', (_case, actions, span) => {
    expect(revealedSpan(actions, result)).toEqual(span);
  });
});
