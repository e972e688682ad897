import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { SegmentedToggle } from './SegmentedToggle';

const OPTIONS = [
  { value: 'response', label: 'Response' },
  { value: 'history', label: 'History' },
] as const;

function Toggle() {
  const [value, setValue] = useState<'response' | 'history'>('response');
  return (
    <>
      <SegmentedToggle options={OPTIONS} value={value} onChange={setValue} label="Result" />
      <p>showing {value}</p>
    </>
  );
}

describe('SegmentedToggle', () => {
  it('marks the current option and reports a choice', async () => {
    render(<Toggle />);
    const pressed = () =>
      screen
        .getAllByRole('button')
        .filter((b) => b.getAttribute('aria-pressed') === 'true')
        .map((b) => b.textContent);
    expect(screen.getByRole('group', { name: 'Result' })).toBeInTheDocument();
    expect(pressed()).toEqual(['Response']);
    await userEvent.click(screen.getByRole('button', { name: 'History' }));
    expect(pressed()).toEqual(['History']);
    expect(screen.getByText('showing history')).toBeInTheDocument();
  });
});
