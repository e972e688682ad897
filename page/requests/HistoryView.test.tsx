import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../test/fakeHost';
import { limitLocalStorage, QUOTA_MESSAGE } from '../test/quotaStorage';
import { CONNECTIONS_KEY } from './connectionStore';
import {
  addHistoryEntry,
  HISTORY_CHANGED_EVENT,
  HISTORY_KEY,
  readHistory,
  type HistoryEntry,
} from './historyStore';
import { RequestHistoryView } from './HistoryView';

const SERVER = 'http://127.0.0.1:8080';
let host: FakeHost;

beforeEach(() => {
  localStorage.clear();
  host = installFakeHost();
  host.on('unprotect_secret', (args) => String(args.sealed).replace(/^sealed:/, ''));
  localStorage.setItem(
    CONNECTIONS_KEY,
    JSON.stringify({
      connections: [
        {
          id: 'c1',
          name: 'Local',
          cdrUrl: `${SERVER}/`,
          authType: 'basic',
          username: 'alice',
          protectedPassword: 'sealed:pw',
        },
      ],
      activeId: 'c1',
    }),
  );
});
afterEach(() => {
  cleanup();
  host.uninstall();
  vi.restoreAllMocks();
});

const historyEntry = (id: string, url: string, status: number | null = 200): HistoryEntry => ({
  method: 'GET',
  url,
  headers: { Accept: 'application/json', Authorization: 'Basic <redacted>' },
  requestedAt: '2026-01-01T10:00:00.000Z',
  durationMs: 12,
  status,
  id,
});
const storeHistory = (entries: HistoryEntry[]) =>
  localStorage.setItem(HISTORY_KEY, JSON.stringify(entries));
const rows = () => within(screen.getByRole('list')).getAllByRole('button');
const sentRequests = () =>
  host.sent
    .filter((c) => c.cmd === 'api_request')
    .map((c) => c.args.request as { headers: Record<string, string> });

describe('Request History view', { timeout: 30_000 }, () => {
  it('with an empty history offers nothing to clear or select', () => {
    render(<RequestHistoryView />);
    expect(screen.getByText('0 requests')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Clear' })).toBeDisabled();
    expect(
      screen.getByText('No requests yet — history fills in as you use the app.'),
    ).toBeInTheDocument();
    expect(
      screen.getByText('Select a request in the list to view its details and replay it.'),
    ).toBeInTheDocument();
  });

  it('lists each entry with its status ("Error" without one) and selects the newest entry', () => {
    storeHistory([
      historyEntry('a', `${SERVER}/mostrand/rest/openehr/v1/ehr/1?x=1`, 201),
      historyEntry('b', `${SERVER}/b`, 404),
      historyEntry('c', `${SERVER}/c`, null),
    ]);
    render(<RequestHistoryView />);
    expect(screen.getByText('3 requests')).toBeInTheDocument();
    expect(rows()[0]).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByText('/mostrand/rest/openehr/v1/ehr/1?x=1')).toBeInTheDocument();
    // The list shows the path, cut where too long; the whole URL is the entry's tooltip.
    expect(rows().map((row) => row.title)).toEqual([
      `${SERVER}/mostrand/rest/openehr/v1/ehr/1?x=1`,
      `${SERVER}/b`,
      `${SERVER}/c`,
    ]);
    expect(rows().map((row) => within(row).getByText(/^(\d{3}|Error)$/).textContent)).toEqual([
      '201',
      '404',
      'Error',
    ]);
  });

  it('replays with the current credentials on the active server and records them masked', async () => {
    const user = userEvent.setup();
    host.on('api_request', () => ({ status: 200, headers: {}, body: '{"ok":true}' }));
    storeHistory([
      historyEntry('mine', `${SERVER}/mostrand/rest/openehr/v1/ehr/1`),
      historyEntry('other', 'http://127.0.0.1:8081/x'),
    ]);
    render(<RequestHistoryView />);
    await user.click(screen.getByRole('button', { name: /Replay/ }));
    await screen.findByText('3 requests');
    expect(sentRequests()[0]?.headers).toEqual({
      Accept: 'application/json',
      Authorization: `Basic ${btoa('alice:pw')}`,
    });
    expect(readHistory()[0]?.headers).toEqual({
      Accept: 'application/json',
      Authorization: 'Basic <redacted>',
    });
    expect(screen.getByTestId('status-pill')).toHaveTextContent('200');
    // The replay's own entry heads the list and is the one shown.
    expect(rows()[0]).toHaveAttribute('aria-pressed', 'true');
    expect(rows()[1]).toHaveAttribute('aria-pressed', 'false');

    await user.click(rows()[2] as HTMLElement);
    await user.click(screen.getByRole('button', { name: /Replay/ }));
    await screen.findByText('4 requests');
    expect(sentRequests()[1]?.headers).toEqual({ Accept: 'application/json' });
    expect(readHistory()[0]?.headers).toEqual({ Accept: 'application/json' });
  });

  it("selects the replay's own entry when another view's request to the same URL ends meanwhile", async () => {
    const user = userEvent.setup();
    host.on('api_request', () => ({ status: 200, headers: {}, body: '{}' }));
    const url = `${SERVER}/mostrand/rest/openehr/v1/ehr/1`;
    storeHistory([historyEntry('a', url)]);
    render(<RequestHistoryView />);
    // A request of a view left earlier ends right after the replay's entry is written.
    const otherEnds = () => {
      window.removeEventListener(HISTORY_CHANGED_EVENT, otherEnds);
      addHistoryEntry({
        method: 'GET',
        url,
        headers: {},
        requestedAt: '',
        durationMs: 9,
        status: 503,
      });
    };
    window.addEventListener(HISTORY_CHANGED_EVENT, otherEnds);
    await user.click(screen.getByRole('button', { name: /Replay/ }));
    await screen.findByText('3 requests');
    expect(
      rows().map((row) => [
        within(row).getByText(/^\d{3}$/).textContent,
        row.getAttribute('aria-pressed'),
      ]),
    ).toEqual([
      ['503', 'false'],
      ['200', 'true'],
      ['200', 'false'],
    ]);
  });

  it('records a failed replay as an error entry and shows its record, failure and hint', async () => {
    const user = userEvent.setup();
    const failure = 'Request to http://127.0.0.1:8080/x failed: Connection refused';
    host.on('api_request', () => {
      throw failure;
    });
    storeHistory([historyEntry('a', `${SERVER}/x`)]);
    render(<RequestHistoryView />);
    await user.click(screen.getByRole('button', { name: /Replay/ }));
    await screen.findByText('2 requests');
    expect(within(rows()[0] as HTMLElement).getByText('Error')).toBeInTheDocument();
    expect(rows()[0]).toHaveAttribute('aria-pressed', 'true');
    const record = screen.getByTestId('request-diagnostics');
    expect(within(record).getByText(failure)).toBeInTheDocument();
    expect(within(record).getByText(/refused the connection/)).toBeInTheDocument();
    expect(screen.getByText('No response yet.')).toBeInTheDocument();
    expect(readHistory()[0]?.hint).toMatch(/refused the connection/);
  });

  it('shows the replay of the oldest of a full history, and nothing after deleting an entry', async () => {
    const user = userEvent.setup();
    host.on('api_request', () => ({ status: 204, headers: {}, body: '' }));
    storeHistory(Array.from({ length: 100 }, (_, i) => historyEntry(`h${i}`, `${SERVER}/n/${i}`)));
    render(<RequestHistoryView />);
    await user.click(rows()[99] as HTMLElement);
    await user.click(screen.getByRole('button', { name: /Replay/ }));
    await waitFor(() => expect(readHistory()[0]?.url).toBe(`${SERVER}/n/99`));
    // The replayed entry has left the full history; the replay's own entry is shown.
    await waitFor(() => expect(rows()[0]).toHaveAttribute('aria-pressed', 'true'));
    expect(screen.getByRole('button', { name: /Replay/ })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Delete entry' }));
    expect(screen.getByText('99 requests')).toBeInTheDocument();
    expect(
      screen.getByText('Select a request in the list to view its details and replay it.'),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Clear' }));
    expect(screen.getByText('0 requests')).toBeInTheDocument();
  });

  it('says when the storage has no room for the replay, keeping its response and the list', async () => {
    const user = userEvent.setup();
    host.on('api_request', () => ({ status: 200, headers: {}, body: '{"ok":true}' }));
    storeHistory([historyEntry('a', `${SERVER}/a`)]);
    render(<RequestHistoryView />);
    limitLocalStorage(10_000).leaveRoom(0);
    await user.click(screen.getByRole('button', { name: /Replay/ }));
    expect(
      await screen.findByText(`Could not record the request in the history: ${QUOTA_MESSAGE}`),
    ).toBeInTheDocument();
    expect(screen.getByTestId('status-pill')).toHaveTextContent('200');
    expect(screen.getByText('1 request')).toBeInTheDocument();
    expect(rows()[0]).toHaveAttribute('aria-pressed', 'true');
  });

  it("notes over the replay's outcome the entries that gave way to it, until the list changes", async () => {
    const user = userEvent.setup();
    host.on('api_request', () => ({ status: 200, headers: {}, body: '{"ok":true}' }));
    storeHistory([
      historyEntry('a', `${SERVER}/a`),
      { ...historyEntry('b', `${SERVER}/b`), body: 'x'.repeat(2000) },
      historyEntry('c', `${SERVER}/c`),
    ]);
    render(<RequestHistoryView />);
    limitLocalStorage(10_000).leaveRoom(0);
    await user.click(screen.getByRole('button', { name: /Replay/ }));
    const note = await screen.findByText(
      'The history was full: its 2 oldest entries were removed to make room.',
    );
    expect(note).toHaveAttribute('role', 'status');
    expect(screen.getByText('2 requests')).toBeInTheDocument();
    expect(readHistory().map((e) => e.url)).toEqual([`${SERVER}/a`, `${SERVER}/a`]);
    await user.click(screen.getByRole('button', { name: 'Delete entry' }));
    expect(screen.getByText('1 request')).toBeInTheDocument();
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each([
    ['Delete entry', 'Could not delete the entry'],
    ['Clear', 'Could not clear the history'],
  ])('says when the storage refuses "%s", leaving the list as it was', async (name, said) => {
    const user = userEvent.setup();
    storeHistory([historyEntry('a', `${SERVER}/a`), historyEntry('b', `${SERVER}/b`)]);
    render(<RequestHistoryView />);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    });
    await user.click(screen.getByRole('button', { name }));
    expect(screen.getByText(`${said}: The operation is insecure.`)).toBeInTheDocument();
    expect(screen.getByText('2 requests')).toBeInTheDocument();
    expect(rows()[0]).toHaveAttribute('aria-pressed', 'true');
  });

  it('shows what a damaged history holds and can still clear it', async () => {
    const user = userEvent.setup();
    const readable = historyEntry('ok', `${SERVER}/ok`);
    localStorage.setItem(
      HISTORY_KEY,
      JSON.stringify([
        { ...historyEntry('h', `${SERVER}/h`), headers: null, durationMs: { ms: 1 } },
        { ...historyEntry('m', `${SERVER}/m`), method: { name: 'GET' } },
        { ...historyEntry('u', `${SERVER}/u`), url: { href: SERVER } },
        { ...historyEntry('b', `${SERVER}/b`), body: ['{}'] },
        readable,
      ]),
    );
    render(<RequestHistoryView />);
    expect(screen.getByText('2 requests')).toBeInTheDocument();
    expect(screen.getByText('/h')).toBeInTheDocument();
    expect(rows()[0]).not.toHaveTextContent(/undefined|\bms\b/);
    await user.click(screen.getByText('/h'));
    expect(screen.getByText('Duration').parentElement).not.toHaveTextContent('undefined');
    await user.click(screen.getByText('/ok'));
    expect(rows()[1]).toHaveAttribute('aria-pressed', 'true');
    await user.click(screen.getByRole('button', { name: 'Clear' }));
    expect(screen.getByText('0 requests')).toBeInTheDocument();
  });
});
