import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ErrorBoundary } from './ErrorBoundary';
import { reloadPage } from './reloadPage';

vi.mock('./reloadPage', () => ({ reloadPage: vi.fn() }));

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function Broken({ message }: { message: string }): never {
  throw new Error(message);
}

describe('error boundary', () => {
  it('replaces the screen with the error page, logs the error and reloads on request', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(
      <ErrorBoundary>
        <p>frame</p>
        <Broken message="view exploded" />
      </ErrorBoundary>,
    );
    expect(screen.queryByText('frame')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Something went wrong' })).toBeInTheDocument();
    expect(screen.getByText('view exploded')).toBeInTheDocument();
    expect(log).toHaveBeenCalledWith(
      'Unhandled error in component tree:',
      expect.objectContaining({ message: 'view exploded' }),
      expect.stringContaining('Broken'),
    );
    await userEvent.setup().click(screen.getByRole('button', { name: 'Reload app' }));
    expect(reloadPage).toHaveBeenCalledTimes(1);
  });
});
