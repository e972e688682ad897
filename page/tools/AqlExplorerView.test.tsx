import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { API, installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { EMPTY_QUERY_MESSAGE, missingParameterMessage } from './aqlRun';
import { AqlExplorerView } from './AqlExplorerView';
import { SAVED_QUERIES_KEY, readSavedQueries } from './savedQueryStore';

const RESULT = {
  q: 'SELECT e/ehr_id/value AS ehr_id FROM EHR e',
  columns: [{ name: 'ehr_id', path: '/ehr_id/value' }],
  rows: [['e-1'], ['e-2']],
};

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
  host.reply(200, JSON.stringify(RESULT));
});
afterEach(() => {
  host.uninstall();
  vi.restoreAllMocks();
});

const editor = () => screen.getByPlaceholderText(/^Enter an AQL query/) as HTMLTextAreaElement;
const button = (name: string | RegExp) => screen.getByRole('button', { name });
const sentBodies = () => host.requests().map((r) => JSON.parse(r.body ?? '') as unknown);

function setQuery(text: string) {
  fireEvent.change(editor(), { target: { value: text } });
}

describe('running a query', () => {
  it('posts the default query and shows the rows, the time and later the diagnostics', async () => {
    const user = userEvent.setup();
    render(<AqlExplorerView />);
    expect(editor().value).toBe('SELECT\ne/ehr_id/value AS ehr_id\nFROM EHR e');
    await user.click(screen.getByRole('tab', { name: 'Diagnostics' }));
    expect(screen.getByText('No diagnostics yet.')).toBeInTheDocument();
    await user.click(screen.getByRole('tab', { name: 'Results' }));

    await user.click(button('Run Query'));
    await screen.findByText('e-2');
    expect(host.requests()).toEqual([
      expect.objectContaining({
        method: 'POST',
        url: `${API}/query/aql`,
        headers: expect.objectContaining({
          Accept: 'application/json',
          'Content-Type': 'application/json',
        }) as unknown,
        body: '{"q":"SELECT\\ne/ehr_id/value AS ehr_id\\nFROM EHR e","fetch":500}',
      }),
    ]);
    expect(screen.getByText(/\(Elapsed time : \d+ ms\)/)).toBeInTheDocument();
    expect(button('Export CSV')).toBeInTheDocument();
    expect(screen.getByRole('tab', { name: 'Results' })).toHaveAttribute('aria-selected', 'true');
    await user.click(screen.getByRole('tab', { name: 'Diagnostics' }));
    expect(screen.getByText(`${API}/query/aql`, { exact: false })).toBeInTheDocument();
  });

  it('asks for parameter values, keeps a value while its name is away, and sends text', async () => {
    const user = userEvent.setup();
    render(<AqlExplorerView initialQuery="" />);
    expect(screen.queryByText('Parameters')).toBeNull();
    setQuery('SELECT e FROM EHR e WHERE a = $count AND b = $count');
    expect(screen.getAllByPlaceholderText('Value for count')).toHaveLength(1);
    await user.type(screen.getByLabelText('count'), '  42 ');

    setQuery('SELECT e FROM EHR e');
    expect(screen.queryByText('Parameters')).toBeNull();
    setQuery("SELECT e FROM EHR e WHERE n = '$quoted' AND a = $count");
    expect(screen.getByLabelText('count')).toHaveValue('  42 ');

    await user.click(button('Run Query'));
    await waitFor(() =>
      expect(sentBodies()).toEqual([
        {
          q: "SELECT e FROM EHR e WHERE n = '$quoted' AND a = $count",
          fetch: 500,
          query_parameters: { count: '42' },
        },
      ]),
    );
  });

  it.each([
    ['an empty query', '', '', EMPTY_QUERY_MESSAGE],
    ['a value of blanks', 'SELECT e FROM EHR e WHERE a = $p', '   ', missingParameterMessage('p')],
  ])('refuses %s and sends nothing', async (_name, query, value, message) => {
    const user = userEvent.setup();
    render(<AqlExplorerView initialQuery="" />);
    setQuery(query);
    if (value) await user.type(screen.getByLabelText('p'), value);
    await user.click(button('Run Query'));
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(host.requests()).toEqual([]);
  });

  it.each([
    ['without parameters it is sent once', 'SELECT e/ehr_id/value AS ehr_id FROM EHR e', null],
    ['with a parameter it stops at the first', 'SELECT e FROM EHR e WHERE a = :ehrId', 'ehrId'],
  ])('runs a handed-over query at mount: %s', async (_name, query, missing) => {
    render(
      <StrictMode>
        <AqlExplorerView initialQuery={query} />
      </StrictMode>,
    );
    if (missing) {
      expect(await screen.findByText(missingParameterMessage(missing))).toBeInTheDocument();
      expect(host.requests()).toEqual([]);
    } else {
      await screen.findByText('e-1');
      expect(sentBodies()).toEqual([{ q: query, fetch: 500 }]);
    }
  });
});

describe('editing', () => {
  it('enables Clear for blanks only, while Format and Save current wait for text', async () => {
    const user = userEvent.setup();
    render(<AqlExplorerView initialQuery="   " />);
    expect(button('Clear')).toBeEnabled();
    expect(button('Format')).toBeDisabled();
    await user.click(button('AQL Library'));
    expect(button('Save current query')).toBeDisabled();
    await user.click(button('Clear'));
    expect(editor().value).toBe('');
    expect(button('Clear')).toBeDisabled();
  });

  it('formats the trimmed query by clauses', async () => {
    const user = userEvent.setup();
    render(<AqlExplorerView initialQuery="" />);
    setQuery('  select a, b from EHR e where x = $v  ');
    await user.click(button('Format'));
    expect(editor().value).toBe('SELECT\na,\nb\nFROM EHR e\nWHERE x = $v');
  });

  it('widens the parameter panel as its border is dragged left, within its bounds', () => {
    render(<AqlExplorerView initialQuery="x = $p" />);
    const panel = screen.getByTestId('parameter-panel');
    expect(panel.style.width).toBe('288px');
    fireEvent.mouseDown(screen.getByTestId('parameter-panel-handle'), { clientX: 500 });
    fireEvent.mouseMove(window, { clientX: 400 });
    expect(panel.style.width).toBe('388px');
    fireEvent.mouseMove(window, { clientX: -5000 });
    expect(panel.style.width).toBe('640px');
    fireEvent.mouseUp(window);
    fireEvent.mouseMove(window, { clientX: 5000 });
    expect(panel.style.width).toBe('640px');
  });

  it('starts a drag from the width the panel shows where its row holds it narrower', () => {
    render(<AqlExplorerView initialQuery="x = $p" />);
    const panel = screen.getByTestId('parameter-panel');
    vi.spyOn(panel, 'getBoundingClientRect').mockReturnValue({ width: 247 } as DOMRect);
    fireEvent.mouseDown(screen.getByTestId('parameter-panel-handle'), { clientX: 500 });
    fireEvent.mouseMove(window, { clientX: 510 });
    expect(panel.style.width).toBe('237px');
    fireEvent.mouseUp(window);
  });
});

describe('the library', () => {
  async function saveAs(user: ReturnType<typeof userEvent.setup>, name: string) {
    await user.click(button('Save current query'));
    await user.type(
      within(screen.getByRole('dialog', { name: 'Save query' })).getByLabelText('Name'),
      name,
    );
    await user.click(button('Save'));
  }

  it('saves, loads and deletes queries, with the count on its button', async () => {
    const user = userEvent.setup();
    render(<AqlExplorerView initialQuery="SELECT 1" />);
    await user.click(button('AQL Library'));
    expect(screen.getByText('No saved queries yet.')).toBeInTheDocument();
    await saveAs(user, '  First ');
    setQuery('SELECT 2 ');
    await saveAs(user, 'Second');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(button('AQL Library (2)')).toBeInTheDocument();
    const names = within(screen.getByTestId('aql-library')).getAllByRole('button', {
      name: /^(First|Second)$/,
    });
    expect(names.map((n) => n.textContent)).toEqual(['Second', 'First']);
    expect(readSavedQueries().map((q) => [q.name, q.query])).toEqual([
      ['Second', 'SELECT 2 '],
      ['First', 'SELECT 1'],
    ]);

    await user.click(button('First'));
    expect(editor().value).toBe('SELECT 1');
    expect(screen.queryByTestId('aql-library')).toBeNull();

    await user.click(button('AQL Library (2)'));
    await user.click(button('Delete Second'));
    expect(button('AQL Library (1)')).toBeInTheDocument();
    expect(screen.getByTestId('aql-library')).toBeInTheDocument();
    expect(readSavedQueries().map((q) => q.name)).toEqual(['First']);
  });

  it('closes on an outside click or Escape, but not while the save dialog is open', async () => {
    const user = userEvent.setup();
    render(<AqlExplorerView initialQuery="SELECT 1" />);
    await user.click(button('AQL Library'));
    // Escape and a click on the backdrop are the dialog's "Cancel"; the library stays open.
    for (const leave of [
      () => user.keyboard('{Escape}'),
      () => user.click(screen.getByTestId('save-query-backdrop')),
    ]) {
      await user.click(button('Save current query'));
      await leave();
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(screen.getByTestId('aql-library')).toBeInTheDocument();
    }
    await user.keyboard('{Escape}');
    expect(screen.queryByTestId('aql-library')).toBeNull();
    await user.click(button('AQL Library'));
    await user.click(screen.getByText('AQL Query'));
    expect(screen.queryByTestId('aql-library')).toBeNull();
  });

  it('says so when the storage refuses a save, and keeps the library as it was', async () => {
    const user = userEvent.setup();
    localStorage.setItem(
      SAVED_QUERIES_KEY,
      '[{"id":"a","name":"Kept","query":"q","savedAt":""}, 5]',
    );
    render(<AqlExplorerView initialQuery="SELECT 1" />);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      // As in the web view, where a DOMException is an Error.
      throw Object.assign(new Error('The quota has been exceeded.'), {
        name: 'QuotaExceededError',
      });
    });
    await user.click(button('AQL Library (1)'));
    await saveAs(user, 'Lost');
    expect(
      screen.getByText('The query could not be saved: The quota has been exceeded.'),
    ).toBeInTheDocument();
    expect(button('AQL Library (1)')).toBeInTheDocument();
    expect(button('Kept')).toBeInTheDocument();
    await act(async () => {
      await user.click(button('Delete Kept'));
    });
    expect(
      screen.getByText('The query could not be deleted: The quota has been exceeded.'),
    ).toBeInTheDocument();
    expect(button('Kept')).toBeInTheDocument();
  });
});
