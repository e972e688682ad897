import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FilterPanel } from './FilterPanel';
import { FILTER_PANEL_COLLAPSED_KEY } from './filterPanelStore';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('FilterPanel', () => {
  it.each([
    ['1', true],
    ['0', false],
    ['true', false],
    [null, false],
  ])('is created collapsed: %s → %s', (stored, collapsed) => {
    if (stored !== null) localStorage.setItem(FILTER_PANEL_COLLAPSED_KEY, stored);
    render(<FilterPanel>form</FilterPanel>);
    expect(screen.queryByText('form') === null).toBe(collapsed);
    expect(
      screen.getByRole('button', { name: collapsed ? 'Show filters' : 'Hide filters' }),
    ).toBeInTheDocument();
  });

  it('stores each switch', () => {
    render(<FilterPanel>form</FilterPanel>);
    fireEvent.click(screen.getByRole('button', { name: 'Hide filters' }));
    expect(localStorage.getItem(FILTER_PANEL_COLLAPSED_KEY)).toBe('1');
    fireEvent.click(screen.getByRole('button', { name: 'Show filters' }));
    expect(localStorage.getItem(FILTER_PANEL_COLLAPSED_KEY)).toBe('0');
    expect(screen.getByText('form')).toBeInTheDocument();
  });

  it('still switches when the flag cannot be stored', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    render(<FilterPanel>form</FilterPanel>);
    fireEvent.click(screen.getByRole('button', { name: 'Hide filters' }));
    expect(screen.queryByText('form')).toBeNull();
  });

  it('reads the flag once, when created', () => {
    render(<FilterPanel>form</FilterPanel>);
    localStorage.setItem(FILTER_PANEL_COLLAPSED_KEY, '1');
    expect(screen.getByText('form')).toBeInTheDocument();
  });
});
