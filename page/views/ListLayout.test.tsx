import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { NO_CDR_URL_MESSAGE } from '../requests/useRequestRunner';
import { API, installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { ListLayout } from './ListLayout';
import { useViewForm } from './useViewForm';

function ListView({ copiedLabel }: { copiedLabel?: string }) {
  const form = useViewForm({
    fields: {},
    runAtMount: 'always',
    request: () => ({ method: 'GET', path: '/things' }),
  });
  return (
    <ListLayout
      form={form}
      toolbar={<button type="button">Group</button>}
      copiedLabel={copiedLabel}
      response={{ filterColumn: 'name' }}
    />
  );
}

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

const ROWS = JSON.stringify([{ name: 'a' }, { name: 'b' }]);

describe('the list layout', () => {
  it('lists at mount and again on Refresh, busy meanwhile, with no diagnostics', async () => {
    const user = userEvent.setup();
    host.reply(200, ROWS);
    render(<ListView />);
    await screen.findByPlaceholderText('Filter by name');
    expect(screen.queryByText('Request Diagnostics')).not.toBeInTheDocument();
    const buttons = screen.getAllByRole('button').map((b) => b.textContent);
    expect(buttons.slice(0, 2)).toEqual(['Group', 'Refresh']);

    const release = host.holdReplies();
    await user.click(screen.getByRole('button', { name: 'Refresh' }));
    expect(await screen.findByRole('button', { name: 'Loading...' })).toBeDisabled();
    await act(async () => release(500, '{"error":"down"}'));
    expect(await screen.findByText('Request failed with status 500')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Refresh' })).toBeEnabled();
    expect(host.requests().map((r) => r.url)).toEqual([`${API}/things`, `${API}/things`]);
  });

  it('shows the runner refusal in its error line', async () => {
    host.uninstall();
    host = installViewHost({ cdrUrl: '' });
    render(<ListView />);
    expect(await screen.findByText(NO_CDR_URL_MESSAGE)).toBeInTheDocument();
    expect(host.requests()).toEqual([]);
  });

  it('shows the notice of the last copy', () => {
    render(<ListView copiedLabel="Template id" />);
    expect(screen.getByRole('status')).toHaveTextContent('Template id copied to clipboard');
  });
});
