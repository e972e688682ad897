import { fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { QUERY_COMPOSITIONS_BASE_AQL } from './queryAql';
import { QueryCompositionsView } from './QueryCompositionsView';
import { fakeLinks } from '../test/fakeLinks';

const EHR = '2f0b7a4e-6c1d-4e8a-9b3f-5a7c9d1e2b40';
const UID = '9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d';
const RESULT = JSON.stringify({
  columns: ['composition_uid', 'template_id', 'name', 'start_time', 'composer', 'ehr_id'].map(
    (name) => ({ name }),
  ),
  rows: [[`${UID}::cdr.example.org::2`, 'vital_signs.v1', 'Vitals', null, 'Dr Seed', EHR]],
});
const BY_EHR = "e/ehr_id/value = '";
const BY_TEMPLATE = "c/archetype_details/template_id/value = '";

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
  host.reply(200, RESULT);
});
afterEach(() => host.uninstall());

const sentQueries = () => host.requests().map((r) => JSON.parse(r.body ?? '') as unknown);

async function row() {
  return (await screen.findByText('Vitals')).closest('tr')!;
}

function choose(tableRow: HTMLElement, label: string) {
  fireEvent.contextMenu(tableRow);
  fireEvent.click(within(screen.getByRole('menu')).getByText(label));
}

describe('QueryCompositionsView', () => {
  it.each([
    ['with the EHR id it was handed', ' e1 ', `\nWHERE ${BY_EHR}e1'`],
    ['with no filter without one', undefined, ''],
  ])('runs at mount %s, asking for 200 rows', async (_case, initialEhrId, tail) => {
    render(<QueryCompositionsView initialEhrId={initialEhrId} links={fakeLinks()} />);
    await row();
    expect(sentQueries()).toEqual([{ q: QUERY_COMPOSITIONS_BASE_AQL + tail, fetch: 200 }]);
  });

  it.each([
    [
      'Add ehr_id to filter',
      { 'EHR Id': 'typed-ehr', 'Template Id': 'typed.v1' },
      `\nWHERE ${BY_EHR}${EHR}'\nAND ${BY_TEMPLATE}typed.v1'`,
      { 'EHR Id': EHR, 'Template Id': 'typed.v1' },
    ],
    [
      'Add template_id to filter',
      { 'EHR Id': 'typed-ehr', 'Template Id': '' },
      `\nWHERE ${BY_EHR}typed-ehr'\nAND ${BY_TEMPLATE}vital_signs.v1'`,
      { 'EHR Id': 'typed-ehr', 'Template Id': 'vital_signs.v1' },
    ],
  ])(
    '"%s" runs at once with the row\'s value, keeping the other filter',
    async (entry, typed, tail, shown) => {
      render(<QueryCompositionsView links={fakeLinks()} />);
      const tableRow = await row();
      for (const [label, text] of Object.entries(typed))
        fireEvent.change(screen.getByLabelText(label), { target: { value: text } });
      choose(tableRow, entry);
      await vi.waitFor(() => expect(host.requests()).toHaveLength(2));
      expect(sentQueries()[1]).toEqual({ q: QUERY_COMPOSITIONS_BASE_AQL + tail, fetch: 200 });
      for (const [label, value] of Object.entries(shown))
        expect(screen.getByLabelText(label)).toHaveValue(value);
    },
  );

  it('refuses a row value that cannot be a filter, sending nothing', async () => {
    host.reply(200, RESULT.replace(`"${EHR}"`, JSON.stringify(`${EHR}\\x`)));
    render(<QueryCompositionsView links={fakeLinks()} />);
    choose(await row(), 'Add ehr_id to filter');
    expect(
      await screen.findByText(
        'EHR Id cannot contain a backslash, a line break or another control character.',
      ),
    ).toBeInTheDocument();
    expect(host.requests()).toHaveLength(1);
  });

  it("opens a row's composition whole, and updates its object", async () => {
    const links = fakeLinks();
    render(<QueryCompositionsView links={links} />);
    const tableRow = await row();
    fireEvent.doubleClick(tableRow);
    choose(tableRow, 'Update Composition');
    choose(tableRow, 'View Revision History');
    expect(links.onGetComposition.mock.calls).toEqual([[EHR, `${UID}::cdr.example.org::2`]]);
    expect(links.onUpdateComposition.mock.calls).toEqual([[EHR, UID]]);
    expect(links.onGetVersionedCompositionRevisionHistory.mock.calls).toEqual([[EHR, UID]]);
  });

  it('exports under its own file name', async () => {
    host.on('plugin:dialog|save', () => null);
    render(<QueryCompositionsView links={fakeLinks()} />);
    await row();
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    await vi.waitFor(() =>
      expect(host.sent.find((c) => c.cmd === 'plugin:dialog|save')?.args).toMatchObject({
        options: { defaultPath: 'composition-query-results.csv' },
      }),
    );
  });
});
