// A storage with no room left, as one full record leaves it to all the others: every writer of
// the page goes on, and the records the user makes or the history says what was not kept.
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DataTable } from '../components/DataTable';
import { FilterPanel } from '../components/FilterPanel';
import { ErrorBoundary } from '../frame/ErrorBoundary';
import { Sidebar } from '../frame/Sidebar';
import { RequestHistoryView } from '../requests/HistoryView';
import { HISTORY_KEY } from '../requests/historyStore';
import { SettingsView } from '../requests/SettingsView';
import { GetEhrByIdView } from '../resources/GetEhrByIdView';
import { AqlExplorerView } from '../tools/AqlExplorerView';
import { limitLocalStorage, QUOTA_MESSAGE } from './quotaStorage';
import { installViewHost, type ViewTestHost } from './viewTestKit';

type User = ReturnType<typeof userEvent.setup>;
const button = (name: string | RegExp) => screen.getByRole('button', { name });

let host: ViewTestHost;
let uncaught: unknown[];
const onError = (event: ErrorEvent) => uncaught.push(event.error);
beforeEach(() => {
  host = installViewHost();
  host.on('protect_secret', (args) => `sealed:${String(args.plain)}`);
  host.reply(200, '{"ok":true}');
  document.documentElement.classList.remove('dark');
  uncaught = [];
  window.addEventListener('error', onError);
});
afterEach(() => {
  window.removeEventListener('error', onError);
  host.uninstall();
  vi.restoreAllMocks();
});

interface Row {
  view: () => ReactElement;
  /** What the user does that writes. */
  act: (user: User) => Promise<void>;
  /** What the view says of the refused write. */
  said?: string;
  /** What still holds after the refusal. */
  holds: () => unknown;
}

const ROWS: Record<string, Row> = {
  connections: {
    view: () => <SettingsView />,
    act: async (user) => {
      await user.click(await screen.findByRole('button', { name: 'Add connection' }));
      await user.type(screen.getByLabelText('CDR URL'), 'http://127.0.0.1:9');
      await user.click(button('Save Connection'));
    },
    said: `Could not save the connection: ${QUOTA_MESSAGE}`,
    holds: () => expect(screen.getByRole('heading', { name: 'New connection' })).toBeVisible(),
  },
  'saved queries': {
    view: () => <AqlExplorerView initialQuery="SELECT 1" />,
    act: async (user) => {
      await user.click(button('AQL Library'));
      await user.click(button('Save current query'));
      const dialog = screen.getByRole('dialog', { name: 'Save query' });
      await user.type(within(dialog).getByLabelText('Name'), 'Lost');
      await user.click(button('Save'));
    },
    said: `The query could not be saved: ${QUOTA_MESSAGE}`,
    holds: () => expect(button('AQL Library')).toBeInTheDocument(),
  },
  'request history, from a view': {
    view: () => <GetEhrByIdView initialEhrId="e1" onGetEhrStatus={() => undefined} />,
    act: async () => undefined,
    said: `Could not record the request in the history: ${QUOTA_MESSAGE}`,
    holds: () => expect(screen.getByText('200')).toBeInTheDocument(),
  },
  'request history, replayed': {
    view: () => <RequestHistoryView />,
    act: async (user) => {
      await user.click(button(/Replay/));
    },
    said: `Could not record the request in the history: ${QUOTA_MESSAGE}`,
    holds: () => expect(screen.getByTestId('status-pill')).toHaveTextContent('200'),
  },
  'column widths': {
    view: () => <DataTable label="Rows" columns={['ehr_id']} rows={[]} />,
    act: async (user) => {
      const handle = screen.getByRole('separator');
      await user.pointer([
        { keys: '[MouseLeft>]', target: handle, coords: { clientX: 0 } },
        { coords: { clientX: 50 } },
        { keys: '[/MouseLeft]' },
      ]);
    },
    holds: () => expect(document.querySelector('col')).toHaveStyle({ width: '270px' }),
  },
  'filter panel flag': {
    view: () => <FilterPanel>form</FilterPanel>,
    act: async (user) => {
      await user.click(button('Hide filters'));
    },
    holds: () => expect(button('Show filters')).toBeInTheDocument(),
  },
  'theme and sidebar flags': {
    view: () => (
      <Sidebar
        active="dashboard"
        onSelect={() => undefined}
        adminMode={false}
        onAdminModeChange={() => undefined}
      />
    ),
    act: async (user) => {
      await user.click(screen.getByRole('switch', { name: 'Dark Mode' }));
      await user.click(button('Collapse sidebar'));
    },
    holds: () => {
      expect(document.documentElement).toHaveClass('dark');
      expect(button('Expand sidebar')).toBeInTheDocument();
    },
  },
};

describe('a full storage', { timeout: 30_000 }, () => {
  it.each(Object.entries(ROWS))('leaves the page working: %s', async (_store, row) => {
    // One stored entry to replay; nothing else of the history is there.
    localStorage.setItem(
      HISTORY_KEY,
      JSON.stringify([
        {
          method: 'GET',
          url: 'http://127.0.0.1:8080/x',
          headers: {},
          requestedAt: '2026-01-01T10:00:00.000Z',
          durationMs: 1,
          status: 200,
          id: 'h',
        },
      ]),
    );
    limitLocalStorage(20_000).leaveRoom(0);
    const user = userEvent.setup();
    render(<ErrorBoundary>{row.view()}</ErrorBoundary>);
    await row.act(user);
    if (row.said !== undefined) expect(await screen.findByText(row.said)).toBeInTheDocument();
    await waitFor(row.holds);
    expect(screen.queryByText('Something went wrong')).toBeNull();
    expect(uncaught).toEqual([]);
  });
});
