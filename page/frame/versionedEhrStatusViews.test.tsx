import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeNavLinks } from './links';
import type { NavId } from './navigation';
import { mergeNavParams, type NavValues } from './navParams';
import { renderView } from './views';
import { API, installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { pinTimeZone } from '../test/timeZone';

pinTimeZone();

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

function show(id: NavId, values: NavValues<NavId> = {}, navigate = vi.fn()) {
  const params = mergeNavParams({}, id, values);
  return render(renderView(id, { params, adminMode: false, links: makeNavLinks(navigate) }));
}

const urls = () => host.requests().map((r) => r.url);

describe('VERSIONED_EHR_STATUS views opened with their parameters', { timeout: 30_000 }, () => {
  it.each([
    ['get-versioned-ehr-status', { initialEhrId: 'e/1' }, `${API}/ehr/e%2F1/versioned_ehr_status`],
    [
      'get-versioned-ehr-status-version-at-time',
      { initialEhrId: 'e1' },
      `${API}/ehr/e1/versioned_ehr_status/version`,
    ],
    [
      'get-versioned-ehr-status-version-at-time',
      {
        initialEhrId: 'e1',
        initialVersionAtTime: '2024-05-01T10:00:00.123+02:00',
      },
      `${API}/ehr/e1/versioned_ehr_status/version?version_at_time=2024-05-01T08%3A00%3A00.123Z`,
    ],
    [
      'get-versioned-ehr-status-version-at-time',
      {
        initialEhrId: 'e1',
        initialVersionAtTime: 'not a time',
      },
      `${API}/ehr/e1/versioned_ehr_status/version`,
    ],
    [
      'get-versioned-ehr-status-version-by-id',
      {
        initialEhrId: 'e1',
        initialVersionUid: 'u::cdr::2',
      },
      `${API}/ehr/e1/versioned_ehr_status/version/u%3A%3Acdr%3A%3A2`,
    ],
  ] as const)('%s %j runs at once', async (id, values, url) => {
    show(id, values);
    await screen.findByText('200');
    expect(host.requests().map((r) => [r.url, r.headers.Accept])).toEqual([
      [url, 'application/json'],
    ]);
  });

  it('sends a handed commit time back never before it: its fraction kept, a finer one rounded up', async () => {
    show('get-versioned-ehr-status-version-at-time', {
      initialEhrId: 'e1',
      initialVersionAtTime: '2024-05-01T06:00:07.999Z',
    });
    await screen.findByText('200');
    expect(screen.getByLabelText(/^Version At Time/)).toHaveValue('2024-05-01T08:00:07.999');
    expect(urls()).toEqual([
      `${API}/ehr/e1/versioned_ehr_status/version?version_at_time=2024-05-01T06%3A00%3A07.999Z`,
    ]);
  });

  it.each([
    ['get-versioned-ehr-status-version-by-id', { initialEhrId: 'e1' }],
    ['get-versioned-ehr-status-version-at-time', { initialVersionAtTime: 'x' }],
    ['get-versioned-ehr-status-revision-history', { initialEhrId: 'e1' }],
  ] as const)('%s %j waits for the user', async (id, values) => {
    show(id, values);
    await act(async () => undefined);
    expect(host.requests()).toEqual([]);
    expect(screen.getByLabelText('EHR Id')).toHaveValue(id.endsWith('by-id') ? 'e1' : '');
  });
});

describe('VERSIONED_EHR_STATUS revision history', { timeout: 30_000 }, () => {
  const HISTORY = JSON.stringify({
    items: [
      {
        version_id: { value: 's::cdr::1' },
        audits: [{ change_type: { value: 'creation' }, time_committed: { value: 'T1' } }],
      },
      {
        version_id: { value: 's::cdr::2' },
        audits: [{ change_type: { value: 'modification' }, time_committed: { value: 'T2' } }],
      },
    ],
  });

  async function fetchHistory(user: ReturnType<typeof userEvent.setup>, navigate = vi.fn()) {
    host.reply(200, HISTORY);
    show('get-versioned-ehr-status-revision-history', {}, navigate);
    await user.type(screen.getByLabelText('EHR Id'), 'e 1{Enter}');
    await screen.findByText('200');
    await user.click(screen.getByRole('button', { name: 'History' }));
    return navigate;
  }

  const menuFor = (text: string) => {
    fireEvent.contextMenu(screen.getByText(text).closest('tr') as HTMLElement);
    return within(screen.getByRole('menu'));
  };

  it('fetches the history and leads from a row with the ids as they stand now', async () => {
    const user = userEvent.setup();
    const navigate = await fetchHistory(user);
    expect(urls()).toEqual([`${API}/ehr/e%201/versioned_ehr_status/revision_history`]);

    await user.click(menuFor('s::cdr::2').getByRole('menuitem', { name: 'Get Version At Time' }));
    expect(navigate).toHaveBeenLastCalledWith('get-versioned-ehr-status-version-at-time', {
      initialEhrId: 'e 1',
      initialVersionAtTime: 'T2',
    });

    await user.clear(screen.getByLabelText('EHR Id'));
    await user.type(screen.getByLabelText('EHR Id'), 'edited');
    await user.click(
      menuFor('s::cdr::1').getByRole('menuitem', { name: 'Get Versioned EHR_STATUS' }),
    );
    expect(navigate).toHaveBeenLastCalledWith('get-versioned-ehr-status', {
      initialEhrId: 'edited',
    });

    fireEvent.doubleClick(screen.getByText('s::cdr::1').closest('tr') as HTMLElement);
    expect(navigate).toHaveBeenLastCalledWith('get-versioned-ehr-status-version-by-id', {
      initialEhrId: 'edited',
      initialVersionUid: 's::cdr::1',
    });
  });

  it('disables every way on once the EHR id field is emptied', async () => {
    const user = userEvent.setup();
    const navigate = await fetchHistory(user);
    await user.clear(screen.getByLabelText('EHR Id'));
    const menu = menuFor('s::cdr::1');
    expect(
      menu.getAllByRole('menuitem').map((item) => (item as HTMLButtonElement).disabled),
    ).toEqual([true, true, true]);
    fireEvent.doubleClick(screen.getByText('s::cdr::2').closest('tr') as HTMLElement);
    expect(navigate).not.toHaveBeenCalled();
  });
});
