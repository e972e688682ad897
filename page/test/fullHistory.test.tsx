// A history that fills the storage, as real uploads fill it: each view still records its request,
// shows its outcome as it came, and notes in words, apart from its error line, which entries gave
// way to it.
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RequestHistoryView } from '../requests/HistoryView';
import { readHistory, writeHistory, type HistoryEntry } from '../requests/historyStore';
import { UpdateCompositionView } from '../resources/UpdateCompositionView';
import { GetEhrByIdView } from '../resources/GetEhrByIdView';
import { AqlExplorerView } from '../tools/AqlExplorerView';
import { ListTemplatesView } from '../tools/ListTemplatesView';
import { limitLocalStorage } from './quotaStorage';
import { CDR_URL, installViewHost, type ViewTestHost } from './viewTestKit';

type User = ReturnType<typeof userEvent.setup>;

const NOTE = 'The history was full: its 2 oldest entries were removed to make room.';

const stored = (id: string, body?: string): HistoryEntry => ({
  method: body === undefined ? 'GET' : 'POST',
  url: `${CDR_URL}/${id}`,
  headers: {},
  ...(body === undefined ? {} : { body }),
  requestedAt: '2026-01-01T10:00:00.000Z',
  durationMs: 1,
  status: 200,
  id,
});

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
  host.reply(200, '{"ok":true}');
  // The storage has no room left: the oldest entry, a small one, is not room enough for a new
  // entry, the upload before it is.
  writeHistory([stored('newest'), stored('upload', 'x'.repeat(5000)), stored('oldest')]);
  limitLocalStorage(100_000).leaveRoom(0);
});
afterEach(() => {
  host.uninstall();
  vi.restoreAllMocks();
});

interface Row {
  view: () => ReactElement;
  /** What the user does that sends the request. */
  act?: (user: User) => Promise<void>;
  /** Where the outcome shows that the request succeeded. */
  succeeded: () => unknown;
}

const ROWS: Record<string, Row> = {
  'a form': {
    view: () => <GetEhrByIdView initialEhrId="e1" onGetEhrStatus={() => undefined} />,
    succeeded: () => expect(screen.getByTestId('status-pill')).toHaveTextContent('200'),
  },
  'an editor card': {
    view: () => <AqlExplorerView />,
    act: async (user) => {
      await user.click(screen.getByRole('button', { name: 'Run Query' }));
    },
    succeeded: () => expect(screen.getByTestId('status-pill')).toHaveTextContent('200'),
  },
  'a list': {
    view: () => <ListTemplatesView />,
    succeeded: () => expect(screen.getByTestId('status-pill')).toHaveTextContent('200'),
  },
  'Load current': {
    view: () => <UpdateCompositionView initialEhrId="e1" initialCompositionUid="c1::n::1" />,
    succeeded: () =>
      expect(screen.getByPlaceholderText(/^Paste the updated/)).toHaveValue('{\n  "ok": true\n}'),
  },
  'a replay': {
    view: () => <RequestHistoryView />,
    act: async (user) => {
      await user.click(screen.getByRole('button', { name: /Replay/ }));
    },
    succeeded: () => {
      expect(screen.getByTestId('status-pill')).toHaveTextContent('200');
      // The list is read anew: the replay's entry, selected, over the one kept.
      const rows = within(screen.getByRole('list')).getAllByRole('button');
      expect(rows.map((row) => row.getAttribute('aria-pressed'))).toEqual(['true', 'false']);
    },
  },
};

describe('a history that must give way', { timeout: 30_000 }, () => {
  it.each(Object.entries(ROWS))(
    'records the request of %s and notes the entries given up, not as a failure',
    async (_view, row) => {
      const user = userEvent.setup();
      render(row.view());
      await row.act?.(user);
      const note = await screen.findByText(NOTE);
      await waitFor(row.succeeded);
      expect(note).toHaveAttribute('role', 'status');
      expect(note.className).not.toMatch(/red/);
      expect(document.querySelector('p.text-red-600')).toBeNull();
      expect(
        readHistory()
          .map((entry) => entry.id)
          .slice(1),
      ).toEqual(['newest']);
    },
  );
});
