import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeHostForEachTest } from '../test/fakeHost';
import { ResponsePanel, type ResponsePanelProps } from './ResponsePanel';
import type { RequestDiagnostics } from './types';

const RESULT_SET = JSON.stringify(
  {
    q: 'SELECT e/ehr_id/value FROM EHR e',
    columns: [{ name: 'ehr_id' }, { path: '/time' }],
    rows: [
      ['e-1', '2024-01-01'],
      ['e-2', '2024-02-01'],
      ['x,"3"', null],
    ],
  },
  null,
  2,
);
const RECORDS = JSON.stringify(
  [
    { name: 'alpha', q: 'SELECT 1', saved: 1 },
    { name: 'beta', q: 'SELECT 2', saved: 2 },
  ],
  null,
  2,
);
const ERROR_OBJECT = JSON.stringify({ error: 'Not Found', message: 'No EHR' }, null, 2);

const base: ResponsePanelProps = { status: 200, response: RECORDS, responseLanguage: 'json' };
const button = (name: string) => screen.queryByRole('button', { name });
const tableCells = () => screen.queryAllByRole('cell').map((cell) => cell.textContent);

const host = fakeHostForEachTest();
afterEach(() => {
  vi.restoreAllMocks();
});

describe('ResponsePanel body and header', () => {
  it('shows 204 without a body as a green pill and says the reply had no body', () => {
    render(
      <ResponsePanel status={204} response="" responseLanguage="text" downloadFileName="x.json" />,
    );
    expect(screen.getByTestId('status-pill')).toHaveTextContent('204');
    expect(screen.getByTestId('status-pill').className).toContain('green');
    expect(screen.getByText('The reply had no body.')).toBeInTheDocument();
    expect(screen.queryByText('No response yet.')).toBeNull();
    expect(button('Table')).toBeNull();
    expect(button('Download')).toBeNull();
  });

  it('shows a tabular 201 as a table without Download or Export CSV', () => {
    render(<ResponsePanel {...base} status={201} downloadFileName="x.json" enableCsvExport />);
    expect(screen.getAllByRole('columnheader').map((th) => th.textContent)).toEqual([
      'name',
      'q',
      'saved',
    ]);
    expect(button('Table')).toBeInTheDocument();
    expect(button('Download')).toBeNull();
    expect(button('Export CSV')).toBeNull();
  });

  it('shows a 404 error object as highlighted JSON under a red pill', () => {
    const { container } = render(
      <ResponsePanel status={404} response={ERROR_OBJECT} responseLanguage="json" />,
    );
    expect(screen.getByTestId('status-pill').className).toContain('red');
    expect(container.querySelector('.hl-jk')).not.toBeNull();
    expect(button('Table')).toBeNull();
  });

  it('offers the AQL view of a result set and returns to the table for a new response', () => {
    const { rerender } = render(<ResponsePanel {...base} response={RESULT_SET} />);
    expect(screen.getAllByRole('columnheader').map((th) => th.textContent)).toEqual([
      'ehr_id',
      '/time',
    ]);
    fireEvent.click(button('AQL')!);
    expect(screen.getByText('SELECT')).toHaveClass('hl-ak');
    expect(screen.queryByRole('table')).toBeNull();
    rerender(<ResponsePanel {...base} response={null} />);
    rerender(<ResponsePanel {...base} response={RESULT_SET} />);
    expect(button('Table')).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('table')).toBeInTheDocument();
  });

  it('offers Table and JSON only for records without a query text', () => {
    render(<ResponsePanel {...base} />);
    expect(button('JSON')).toBeInTheDocument();
    expect(button('AQL')).toBeNull();
    fireEvent.click(button('JSON')!);
    expect(screen.queryByRole('table')).toBeNull();
    expect(screen.getByTestId('code-viewer-scroll')).toHaveTextContent('"alpha"');
  });

  it.each([
    { props: { showDiagnostics: true }, shown: false },
    {
      props: {
        diagnostics: {
          method: 'GET',
          url: 'http://127.0.0.1/x',
          headers: {},
          requestedAt: 't',
          durationMs: 3,
        },
      },
      shown: true,
    },
    {
      props: {
        showDiagnostics: false,
        diagnostics: { method: 'GET', url: 'u', headers: {}, requestedAt: 't', durationMs: 3 },
      },
      shown: false,
    },
  ])('shows the diagnostics block: $shown', ({ props, shown }) => {
    render(<ResponsePanel {...base} {...props} />);
    expect(screen.queryByText('Request Diagnostics') !== null).toBe(shown);
  });

  it.each([
    [0, '(Elapsed time : 0 ms)'],
    [1234, `(Elapsed time : ${(1234).toLocaleString()} ms)`],
  ])('shows an elapsed time of %i', (durationMs, text) => {
    render(<ResponsePanel {...base} durationMs={durationMs} />);
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it('hides and formats columns', () => {
    render(
      <ResponsePanel
        {...base}
        hideColumns={['q']}
        columnFormatters={{ saved: (v) => `day ${String(v)}` }}
      />,
    );
    expect(screen.getAllByRole('columnheader').map((th) => th.textContent)).toEqual([
      'name',
      'saved',
    ]);
    expect(tableCells()).toEqual(['alpha', 'day 1', 'beta', 'day 2']);
  });

  it.each([
    ['records', RECORDS],
    ['a result set', RESULT_SET],
    ['an error object', ERROR_OBJECT],
  ])('draws %s from the value handed in as from the text alone', (_name, response) => {
    const headersAndCells = () => [
      screen.queryAllByRole('columnheader').map((th) => th.textContent),
      tableCells(),
      button('AQL') !== null,
    ];
    const { unmount } = render(<ResponsePanel {...base} response={response} />);
    const fromText = headersAndCells();
    unmount();
    render(<ResponsePanel {...base} response={response} responseValue={JSON.parse(response)} />);
    expect(headersAndCells()).toEqual(fromText);
  });
});

describe('ResponsePanel diagnostics', () => {
  const RECORD: RequestDiagnostics = {
    method: 'GET',
    url: 'http://127.0.0.1:8080/mostrand/rest/openehr/v1/ehr/e-1',
    headers: { Accept: 'application/json' },
    requestedAt: '2024-05-01T10:20:30.000Z',
    durationMs: 3,
  };
  const FAILED: RequestDiagnostics = {
    ...RECORD,
    errorMessage: 'Request to http://127.0.0.1:8080/x failed: Connection refused',
    hint: 'The CDR server refused the connection.',
  };
  const NO_REPLY = { status: null, response: null, responseLanguage: 'text' } as const;

  /** Every box measures `height` pixels, as the panel's card does in a window of that size. */
  const cardOf = (height: number) =>
    vi
      .spyOn(Element.prototype, 'getBoundingClientRect')
      .mockReturnValue({ height, top: 0, bottom: height, left: 0, right: 600 } as DOMRect);
  const fold = () => screen.queryByRole('button', { name: /^Request Diagnostics/ });

  it.each([
    ['a tall card shows the whole block', 800, false],
    ['a short card folds it to the method and the URL', 360, true],
  ])('%s', (_case, height, folded) => {
    cardOf(height);
    render(<ResponsePanel {...base} diagnostics={RECORD} />);
    expect(screen.queryByText('Requested At') === null).toBe(folded);
    if (folded) expect(fold()).toHaveTextContent(`GET ${RECORD.url}`);
    else expect(fold()).toBeNull();
  });

  it('opens the folded block with one click, and folds it again for the next request', () => {
    cardOf(360);
    const view = render(<ResponsePanel {...base} diagnostics={RECORD} />);
    fireEvent.click(fold()!);
    expect(fold()).toHaveAttribute('aria-expanded', 'true');
    expect(screen.getByText('Requested At')).toBeInTheDocument();
    view.rerender(<ResponsePanel {...base} diagnostics={{ ...RECORD, durationMs: 4 }} />);
    expect(fold()).toHaveAttribute('aria-expanded', 'false');
    expect(screen.queryByText('Requested At')).toBeNull();
  });

  it('shows a failure without a reply whole, with its hint, however short the card', () => {
    cardOf(360);
    render(<ResponsePanel {...NO_REPLY} diagnostics={FAILED} />);
    expect(fold()).toBeNull();
    expect(screen.getByText(FAILED.errorMessage!)).toBeInTheDocument();
    expect(screen.getByText(FAILED.hint!)).toBeInTheDocument();
    expect(screen.queryByTestId('status-pill')).toBeNull();
  });

  it('says "No response yet." before any reply, and shows no block when asked not to', () => {
    render(<ResponsePanel {...NO_REPLY} diagnostics={FAILED} showDiagnostics={false} />);
    expect(screen.getByText('No response yet.')).toBeInTheDocument();
    expect(screen.queryByTestId('request-diagnostics')).toBeNull();
  });
});

describe('ResponsePanel filter', () => {
  it('filters by the named column, clears, and uses its placeholder', () => {
    render(<ResponsePanel {...base} filterColumn="name" />);
    const field = screen.getByPlaceholderText('Filter by name');
    fireEvent.change(field, { target: { value: ' BET ' } });
    expect(tableCells()).toEqual(['beta', 'SELECT 2', '2']);
    fireEvent.click(button('Clear filter')!);
    expect(field).toHaveValue('');
    expect(tableCells()).toHaveLength(6);
  });

  it('shows the field but filters nothing when its column is hidden', () => {
    render(<ResponsePanel {...base} filterColumn="q" filterPlaceholder="" hideColumns={['q']} />);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'zzz' } });
    expect(tableCells()).toHaveLength(4);
  });

  it('keeps the filter across views and exports only the rows that pass it', async () => {
    host.on('plugin:dialog|save', () => '/tmp/out.csv');
    host.on('save_file', () => null);
    render(
      <ResponsePanel
        {...base}
        response={RESULT_SET}
        filterColumn="ehr_id"
        enableCsvExport
        csvFileName="r.csv"
      />,
    );
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'x,' } });
    fireEvent.click(button('AQL')!);
    expect(screen.queryByRole('textbox')).toBeNull();
    await act(async () => {
      fireEvent.click(button('Export CSV')!);
    });
    expect(host.sent[0]).toEqual({
      cmd: 'plugin:dialog|save',
      args: { options: { defaultPath: 'r.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] } },
    });
    expect(host.sent[1]).toEqual({
      cmd: 'save_file',
      args: { path: '/tmp/out.csv', content: 'ehr_id,/time\r\n"x,""3""",' },
    });
    expect(button('Exported')).toBeInTheDocument();
    fireEvent.click(button('Table')!);
    expect(screen.getByRole('textbox')).toHaveValue('x,');
  });

  it('keeps Export CSV while the filter lets nothing through; the file holds the header only', async () => {
    host.on('plugin:dialog|save', () => '/tmp/out.csv');
    host.on('save_file', () => null);
    render(<ResponsePanel {...base} filterColumn="name" enableCsvExport />);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'gamma' } });
    expect(screen.getByText('No rows returned.')).toBeInTheDocument();
    await act(async () => {
      fireEvent.click(button('Export CSV')!);
    });
    expect(host.sent[0]?.args).toEqual({
      options: { defaultPath: 'aql-results.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] },
    });
    expect(host.sent[1]?.args.content).toBe('name,q,saved');
  });

  it.each([
    ['a cancelled dialog', () => null, 1],
    ['a failed write', () => '/root/x.csv', 2],
  ])('shows nothing after %s', async (_name, dialog, sentCount) => {
    host.on('plugin:dialog|save', dialog);
    host.on('save_file', () => {
      throw 'Failed to write /root/x.csv: Permission denied (os error 13)';
    });
    render(<ResponsePanel {...base} enableCsvExport />);
    await act(async () => {
      fireEvent.click(button('Export CSV')!);
    });
    expect(host.sent).toHaveLength(sentCount);
    expect(button('Export CSV')).toBeInTheDocument();
  });
});

describe('ResponsePanel download', () => {
  it('downloads the whole response text and says so for 2.5 s', async () => {
    vi.useFakeTimers();
    const blobs: Blob[] = [];
    URL.createObjectURL = vi.fn((blob: Blob) => {
      blobs.push(blob);
      return 'blob:vintrel/1';
    });
    URL.revokeObjectURL = vi.fn();
    const clicks: { href: string; download: string }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicks.push({ href: this.getAttribute('href') ?? '', download: this.download });
    });
    const { rerender } = render(
      <ResponsePanel
        status={200}
        response={'<a>\n  ü\n</a>'}
        responseLanguage="xml"
        downloadFileName="t.xml"
      />,
    );
    fireEvent.click(button('Download')!);
    expect(clicks).toEqual([{ href: 'blob:vintrel/1', download: 't.xml' }]);
    expect(blobs[0]?.type).toBe('application/xml');
    const bytes = Array.from(new Uint8Array(await blobs[0]!.arrayBuffer()));
    expect(bytes).toEqual(Array.from(new TextEncoder().encode('<a>\n  ü\n</a>')));

    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:vintrel/1');
    expect(button('Downloaded')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(2500));
    expect(button('Download')).toBeInTheDocument();

    // JSON held as sent is downloaded as it is shown: indented.
    const sent = '{"a":["ü",1.5]}';
    rerender(
      <ResponsePanel
        status={200}
        response={sent}
        responseLanguage="json"
        responseValue={JSON.parse(sent)}
        downloadFileName="t.json"
      />,
    );
    fireEvent.click(button('Download')!);
    expect(blobs[1]?.type).toBe('application/json');
    expect(await blobs[1]!.text()).toBe('{\n  "a": [\n    "ü",\n    1.5\n  ]\n}');
  });

  it.each([
    { status: 201, response: RECORDS, name: 'x.json' },
    { status: 200, response: '', name: 'x.json' },
    { status: 200, response: RECORDS, name: undefined },
  ])(
    'offers no Download for status $status, response length $response.length, name $name',
    ({ status, response, name }) => {
      render(
        <ResponsePanel
          status={status}
          response={response}
          responseLanguage="json"
          downloadFileName={name}
        />,
      );
      expect(button('Download')).toBeNull();
    },
  );
});

describe('ResponsePanel re-render', () => {
  it('keeps mode, filter and table position when the parent re-renders with equal props', () => {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(330);
    const rows = Array.from({ length: 600 }, (_, i) => ({ name: `n${i}`, q: 'x', saved: i }));
    const text = JSON.stringify(rows, null, 2);
    const format = (v: unknown) => `#${String(v)}`;
    const props = (): ResponsePanelProps => ({
      ...base,
      response: text,
      filterColumn: 'name',
      hideColumns: ['q'],
      columnFormatters: { saved: format },
    });
    const { rerender } = render(<ResponsePanel {...props()} />);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'n' } });
    const box = screen.getByTestId('data-table-scroll');
    box.scrollTop = 33 * 400;
    fireEvent.scroll(box);
    rerender(<ResponsePanel {...props()} />);
    expect(box.scrollTop).toBe(33 * 400);
    expect(screen.getByRole('textbox')).toHaveValue('n');
    fireEvent.click(button('JSON')!);
    rerender(<ResponsePanel {...props()} response={String(text)} />);
    expect(button('JSON')).toHaveAttribute('aria-pressed', 'true');
  });

  it('brings the table back to its top when the filter changes', () => {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(330);
    const text = JSON.stringify(Array.from({ length: 500 }, (_, i) => ({ name: `n${i}` })));
    render(<ResponsePanel {...base} response={text} filterColumn="name" />);
    const box = screen.getByTestId('data-table-scroll');
    box.scrollTop = 33 * 300;
    fireEvent.scroll(box);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'n1' } });
    expect(box.scrollTop).toBe(0);
  });
});

describe('ResponsePanel with a body kept aside', () => {
  const KEPT = {
    id: '0123456789abcdef0123456789abcdef',
    bytes: 100_000_000,
    contentType: 'application/json',
  };
  const LINE =
    'The response is too large to show here (96 MB, more than the 64 MB this program shows). ' +
    'Save it to a file to read it.';

  it('says so in place of the body, with the status and the elapsed time as for any reply', () => {
    render(
      <ResponsePanel
        status={200}
        response={null}
        responseLanguage="text"
        keptBody={KEPT}
        durationMs={1234}
        downloadFileName="x.json"
        enableCsvExport
      />,
    );
    expect(screen.getByText(LINE)).toBeInTheDocument();
    expect(screen.getByTestId('status-pill')).toHaveTextContent('200');
    expect(screen.getByText('(Elapsed time : 1,234 ms)')).toBeInTheDocument();
    expect(screen.queryByText('No response yet.')).toBeNull();
    for (const name of ['Download', 'Export CSV', 'Table']) expect(button(name)).toBeNull();
    expect(host.sent).toEqual([]);
  });

  interface SaveCase {
    name: string;
    dialog: () => string | null;
    save: () => null;
    commands: string[];
    label: string;
    error: string | null;
  }
  it.each<SaveCase>([
    {
      name: 'a chosen file',
      dialog: () => '/home/u/big.json',
      save: () => null,
      commands: ['plugin:dialog|save', 'save_kept_body'],
      label: 'Saved',
      error: null,
    },
    {
      name: 'a cancelled dialog',
      dialog: () => null,
      save: () => null,
      commands: ['plugin:dialog|save'],
      label: 'Save response…',
      error: null,
    },
    {
      name: 'a failed copy',
      dialog: () => '/root/big.json',
      save: () => {
        throw 'Failed to write /root/big.json: Permission denied (os error 13)';
      },
      commands: ['plugin:dialog|save', 'save_kept_body'],
      label: 'Save response…',
      error: 'Failed to write /root/big.json: Permission denied (os error 13)',
    },
  ])('saves through the dialog: $name', async ({ dialog, save, commands, label, error }) => {
    host.on('plugin:dialog|save', dialog);
    host.on('save_kept_body', save);
    render(<ResponsePanel status={200} response={null} responseLanguage="text" keptBody={KEPT} />);
    await act(async () => {
      fireEvent.click(button('Save response…')!);
    });
    expect(host.sent.map((m) => m.cmd)).toEqual(commands);
    expect(host.sent[0]?.args).toEqual({
      options: { defaultPath: 'response.json', filters: [{ name: 'JSON', extensions: ['json'] }] },
    });
    if (commands.length > 1) expect(host.sent[1]?.args).toEqual({ id: KEPT.id, path: dialog() });
    expect(button(label)).toBeInTheDocument();
    if (error) expect(screen.getByText(error)).toBeInTheDocument();
    else expect(screen.queryByText(/Failed/)).toBeNull();
  });

  it('offers the view download name and drops the Saved notice after 2.5 s', async () => {
    vi.useFakeTimers();
    host.on('plugin:dialog|save', () => '/tmp/c.xml');
    host.on('save_kept_body', () => null);
    render(
      <ResponsePanel
        status={200}
        response={null}
        responseLanguage="text"
        keptBody={{ ...KEPT, contentType: 'application/xml' }}
        downloadFileName="composition.xml"
      />,
    );
    await act(async () => {
      fireEvent.click(button('Save response…')!);
    });
    expect(host.sent[0]?.args).toEqual({
      options: { defaultPath: 'composition.xml', filters: [{ name: 'XML', extensions: ['xml'] }] },
    });
    expect(button('Saved')).toBeInTheDocument();
    act(() => {
      vi.advanceTimersByTime(2500);
    });
    expect(button('Save response…')).toBeInTheDocument();
  });
});
