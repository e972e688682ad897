import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { formatAql } from '../components/formatters';
import { ADMIN_BASE_PATH } from '../requests/requestBuilder';
import { NO_CDR_URL_MESSAGE } from '../requests/useRequestRunner';
import { API, CDR_URL, installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { DeleteQueryView } from './DeleteQueryView';
import { GetStoredQueryAtVersionView } from './GetStoredQueryAtVersionView';
import { ListStoredQueriesView } from './ListStoredQueriesView';
import { EMPTY_QUERY_MESSAGE } from './storedQueryRequests';
import { StoreQueryVersionView, StoreQueryView } from './storeQueryViews';

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

const QUERIES = `${API}/definition/query`;
const Q = 'select e/ehr_id/value from EHR e';
const STORED = { name: 'org.x::q', version: '1.0.0', q: Q, saved: '2024-03-05T14:07:09.000Z' };
const tab = (name: string) => screen.getByRole('tab', { name });
const button = (name: string | RegExp) => screen.getByRole('button', { name });

describe('ListStoredQueriesView', () => {
  it('lists at mount without the q column, groups on demand and views a row', async () => {
    const user = userEvent.setup();
    const later = { ...STORED, version: '1.10.0', saved: '2024-03-06T08:00:01.000Z' };
    host.reply(200, JSON.stringify([STORED, later]));
    const onViewQuery = vi.fn();
    render(
      <StrictMode>
        <ListStoredQueriesView adminMode={false} onViewQuery={onViewQuery} />
      </StrictMode>,
    );
    fireEvent.doubleClick(await screen.findByText('1.10.0'));
    expect(onViewQuery).toHaveBeenCalledWith('org.x::q', '1.10.0');
    expect(screen.queryByRole('columnheader', { name: /^q/ })).toBeNull();
    expect(screen.queryByText(STORED.saved)).toBeNull();
    expect(screen.getByText(new Date(STORED.saved).toLocaleString())).toBeInTheDocument();

    expect(button('Group by name')).toHaveAttribute('aria-pressed', 'false');
    await user.click(button('Group by name'));
    expect(button('Group by name')).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByText('(2)')).toBeInTheDocument();
    expect(host.requests().map((r) => [r.method, r.url])).toEqual([['GET', QUERIES]]);
  });
});

describe('store views', () => {
  it('refuses an empty query on the Query tab and sends nothing', async () => {
    const user = userEvent.setup();
    render(<StoreQueryView />);
    await user.type(screen.getByLabelText('Qualified Query Name'), 'org.x::q');
    await user.click(tab('Response'));
    await user.click(button('Store'));
    expect(await screen.findByText(EMPTY_QUERY_MESSAGE)).toBeInTheDocument();
    expect(tab('Query')).toHaveAttribute('aria-selected', 'true');
    expect(host.requests()).toEqual([]);
  });

  it.each([
    [false, `${QUERIES}/org.x%3A%3Aq`],
    [true, `${QUERIES}/org.x%3A%3Aq/1.0.0`],
  ])(
    'stores trimmed as plain text (with version: %s) and shows the response',
    async (withVersion, url) => {
      const user = userEvent.setup();
      render(withVersion ? <StoreQueryVersionView /> : <StoreQueryView />);
      await user.type(screen.getByLabelText('Qualified Query Name'), ' org.x::q ');
      if (withVersion) await user.type(screen.getByLabelText('Version'), '1.0.0 ');
      fireEvent.change(screen.getByPlaceholderText(/Paste the AQL query here/), {
        target: { value: `\n${Q}\n` },
      });
      await user.click(button('Store'));
      await screen.findByText('200');
      expect(tab('Response')).toHaveAttribute('aria-selected', 'true');
      const [sent] = host.requests();
      expect([sent?.method, sent?.url, sent?.headers['Content-Type'], sent?.body]).toEqual([
        'PUT',
        url,
        'text/plain',
        Q,
      ]);
    },
  );
});

describe('GetStoredQueryAtVersionView', () => {
  it('reads at mount as typed and hands the formatted text to the explorer', async () => {
    const user = userEvent.setup();
    host.reply(200, JSON.stringify(STORED));
    const onExecuteQuery = vi.fn();
    render(
      <StrictMode>
        <GetStoredQueryAtVersionView
          initialQueryName="org.x::q "
          initialVersion="1.0.0"
          onExecuteQuery={onExecuteQuery}
        />
      </StrictMode>,
    );
    await waitFor(() => expect(button('Execute Query')).toBeEnabled());
    expect(host.requests().map((r) => r.url)).toEqual([`${QUERIES}/org.x%3A%3Aq%20/1.0.0`]);
    await user.click(button('Execute Query'));
    expect(onExecuteQuery).toHaveBeenCalledWith(formatAql(Q));
  });

  it('offers nothing to execute for an XML reply, and shows the AQL tab on each reply', async () => {
    const user = userEvent.setup();
    host.reply(200, `<query><q>${Q}</q></query>`);
    render(<GetStoredQueryAtVersionView />);
    await act(async () => undefined);
    expect(host.requests()).toEqual([]);
    await user.type(screen.getByLabelText('Qualified Query Name'), 'org.x::q');
    await user.type(screen.getByLabelText('Version'), '1.0.0');
    await user.click(tab('Response'));
    await user.click(button('Submit'));
    await waitFor(() => expect(tab('AQL')).toHaveAttribute('aria-selected', 'true'));
    expect(await screen.findByText('No AQL text in the response yet.')).toBeInTheDocument();
    expect(button('Execute Query')).toBeDisabled();
  });
});

describe('DeleteQueryView', () => {
  const deleteButton = () => button('Delete query...');

  function answer(status: number, body: string, deleteStatus = 204) {
    host.on('api_request', (args) => {
      const { method } = args.request as { method: string };
      return method === 'DELETE'
        ? { status: deleteStatus, headers: {}, body: '' }
        : { status, headers: {}, body };
    });
  }

  it('retrieves at mount, confirms with name, version and text, and deletes below the admin path', async () => {
    const user = userEvent.setup();
    answer(200, JSON.stringify(STORED));
    render(
      <StrictMode>
        <DeleteQueryView initialQueryName=" org.x::q " initialVersion="1.0.0" adminMode />
      </StrictMode>,
    );
    await waitFor(() => expect(deleteButton()).toBeEnabled());
    await user.click(deleteButton());
    const dialog = screen.getByRole('alertdialog');
    expect(dialog).toHaveTextContent(
      'This will permanently delete org.x::q version 1.0.0. This cannot be undone.',
    );
    expect(
      within(dialog).getByText(formatAql(Q).split('\n')[0]!, { exact: false }),
    ).toBeInTheDocument();
    await user.click(within(dialog).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(host.requests().map((r) => [r.method, r.url])).toEqual([
      ['GET', `${QUERIES}/org.x%3A%3Aq/1.0.0`],
      ['DELETE', `${CDR_URL}${ADMIN_BASE_PATH}/query/org.x%3A%3Aq/1.0.0`],
    ]);
    expect(tab('Response')).toHaveAttribute('aria-selected', 'true');
    expect(deleteButton()).toBeDisabled();

    // A new retrieval shows its preview and names the pair again.
    await user.click(button('Retrieve'));
    await waitFor(() => expect(deleteButton()).toBeEnabled());
    expect(tab('Query')).toHaveAttribute('aria-selected', 'true');
  });

  it('shows the Query tab as a retrieval starts, also after a deletion', async () => {
    const user = userEvent.setup();
    answer(200, JSON.stringify(STORED));
    render(<DeleteQueryView initialQueryName="org.x::q" initialVersion="1.0.0" adminMode />);
    await waitFor(() => expect(deleteButton()).toBeEnabled());
    await user.click(deleteButton());
    await user.click(
      within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Delete' }),
    );
    await waitFor(() => expect(tab('Response')).toHaveAttribute('aria-selected', 'true'));

    const release = host.holdReplies();
    await user.click(button('Retrieve'));
    expect(tab('Query')).toHaveAttribute('aria-selected', 'true');
    expect(button('Retrieving...')).toBeDisabled();
    await act(async () => release(200, JSON.stringify(STORED)));
    await waitFor(() => expect(deleteButton()).toBeEnabled());
  });

  it('shows the Query tab for a retrieval refused for want of a CDR URL', async () => {
    const user = userEvent.setup();
    host.uninstall();
    host = installViewHost({ cdrUrl: '' });
    render(<DeleteQueryView adminMode />);
    await user.type(screen.getByLabelText('Qualified Query Name'), 'org.x::q');
    await user.type(screen.getByLabelText('Version'), '1.0.0');
    await user.click(tab('Response'));
    await user.click(button('Retrieve'));
    expect(await screen.findByText(NO_CDR_URL_MESSAGE)).toBeInTheDocument();
    expect(tab('Query')).toHaveAttribute('aria-selected', 'true');
    expect(host.requests()).toEqual([]);
  });

  it.each([
    ['admin mode is off', false, 200],
    ['the retrieval failed though its reply carries q', true, 404],
  ])('stays disabled when %s', async (_case, adminMode, status) => {
    answer(status, JSON.stringify(STORED));
    render(
      <DeleteQueryView initialQueryName="org.x::q" initialVersion="1.0.0" adminMode={adminMode} />,
    );
    // The reply's q shows in the preview all the same.
    await waitFor(() => expect(screen.queryByText(/Retrieve a query to preview/)).toBeNull());
    await screen.findByRole('button', { name: 'Retrieve' });
    expect(deleteButton()).toBeDisabled();
    expect(host.requests().map((r) => r.method)).toEqual(['GET']);
  });

  it('follows the fields: away from the retrieved pair disabled, back enabled', async () => {
    const user = userEvent.setup();
    answer(200, JSON.stringify(STORED));
    render(<DeleteQueryView initialQueryName="org.x::q" initialVersion="1.0.0" adminMode />);
    await waitFor(() => expect(deleteButton()).toBeEnabled());
    await user.type(screen.getByLabelText('Version'), '1');
    expect(deleteButton()).toBeDisabled();
    await user.type(screen.getByLabelText('Version'), '{Backspace}');
    expect(deleteButton()).toBeEnabled();
  });
});
