import { describe, expect, it } from 'vitest';

describe('test environment', () => {
  it('provides a DOM with local storage', () => {
    localStorage.setItem('k', 'v');
    expect(localStorage.getItem('k')).toBe('v');
    expect(document.createElement('div')).toBeInstanceOf(HTMLElement);
  });
});
