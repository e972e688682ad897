import { fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { API, installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { QUERY_EHR_BASE_AQL } from './queryAql';
import { QueryEhrView } from './QueryEhrView';
import { fakeLinks } from '../test/fakeLinks';

const ALICE = '7d44b88c-4199-4bad-97dc-d78268e01398';
const RESULT = JSON.stringify({
  columns: ['ehr_id', 'external_ref_id', 'external_ref_scheme', 'namespace', 'time_created'].map(
    (name) => ({ name }),
  ),
  rows: [[ALICE, '9999-1111', 'id_scheme', 'patients', '2024-01-01T08:00:00.000Z']],
});

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
  host.reply(200, RESULT);
});
afterEach(() => host.uninstall());

const sentQueries = () =>
  host.requests().map((r) => {
    expect([r.method, r.url, r.headers['Content-Type'], r.headers.Accept]).toEqual([
      'POST',
      `${API}/query/aql`,
      'application/json',
      'application/json',
    ]);
    return r.body;
  });

async function aliceRow() {
  return (await screen.findByText('9999-1111')).closest('tr')!;
}

describe('QueryEhrView', () => {
  it('lists every EHR at mount with the base query, and sends the filters on "Run Query"', async () => {
    render(<QueryEhrView links={fakeLinks()} />);
    await aliceRow();
    fireEvent.change(screen.getByLabelText('Namespace'), { target: { value: " O'Brien " } });
    fireEvent.click(screen.getByRole('button', { name: 'Run Query' }));
    await vi.waitFor(() => expect(host.requests()).toHaveLength(2));
    expect(sentQueries()).toEqual([
      JSON.stringify({ q: QUERY_EHR_BASE_AQL, fetch: 500 }),
      JSON.stringify({
        q: `${QUERY_EHR_BASE_AQL}\nWHERE e/ehr_status/subject/external_ref/namespace = 'O''Brien'`,
        fetch: 500,
      }),
    ]);
  });

  it('refuses a filter value with a backslash and sends nothing', async () => {
    render(<QueryEhrView links={fakeLinks()} />);
    await aliceRow();
    fireEvent.change(screen.getByLabelText('External Ref Scheme'), { target: { value: 'a\\' } });
    fireEvent.click(screen.getByRole('button', { name: 'Run Query' }));
    expect(
      await screen.findByText(
        'External Ref Scheme cannot contain a backslash, a line break or another control character.',
      ),
    ).toBeInTheDocument();
    expect(host.requests()).toHaveLength(1);
  });

  it('leads from a row to the views of its EHR and copies its id with a notice', async () => {
    host.on('plugin:clipboard-manager|write_text', () => null);
    const links = fakeLinks();
    render(<QueryEhrView links={links} />);
    const row = await aliceRow();
    fireEvent.doubleClick(row);
    fireEvent.contextMenu(row);
    fireEvent.click(within(screen.getByRole('menu')).getByText('View Compositions'));
    fireEvent.contextMenu(row);
    fireEvent.click(within(screen.getByRole('menu')).getByText('Copy EHR id'));
    expect(await screen.findByText('EHR id copied to clipboard')).toBeInTheDocument();
    expect(links.onGetEhr.mock.calls).toEqual([[ALICE]]);
    expect(links.onViewCompositions.mock.calls).toEqual([[ALICE]]);
    expect(host.sent.find((c) => c.cmd === 'plugin:clipboard-manager|write_text')?.args).toEqual({
      text: ALICE,
    });
  });

  it('shows no diagnostics and exports under its own file name', async () => {
    host.on('plugin:dialog|save', () => null);
    render(<QueryEhrView links={fakeLinks()} />);
    await aliceRow();
    expect(screen.queryByText('Request Diagnostics')).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    await vi.waitFor(() =>
      expect(host.sent.find((c) => c.cmd === 'plugin:dialog|save')?.args).toMatchObject({
        options: { defaultPath: 'ehr-query-results.csv' },
      }),
    );
  });
});
