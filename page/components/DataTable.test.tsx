import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { COLUMN_WIDTHS_KEY } from './columnWidthStore';
import { menuPosition } from './ContextMenu';
import { COPY_NAME, DataTable, type RowRecord } from './DataTable';
import { installFakeHost } from '../test/fakeHost';
import { limitLocalStorage } from '../test/quotaStorage';

const storedWidths = () => JSON.parse(localStorage.getItem(COLUMN_WIDTHS_KEY) ?? 'null') as unknown;
const colWidths = (container: HTMLElement) =>
  [...container.querySelectorAll('col')].map((col) => (col as HTMLElement).style.width);
const drawnRows = (container: HTMLElement) =>
  [...container.querySelectorAll('tr[data-row-index]')].map((tr) =>
    Number(tr.getAttribute('data-row-index')),
  );

function scrollTo(box: HTMLElement, top: number) {
  box.scrollTop = top;
  fireEvent.scroll(box);
  act(() => {
    vi.advanceTimersToNextFrame();
  });
}

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('DataTable drawing', () => {
  it('shows the header and "No rows returned." without rows', () => {
    render(<DataTable label="Rows" columns={['a', 'b']} rows={[]} />);
    expect(screen.getAllByRole('columnheader').map((th) => th.textContent)).toEqual(['a', 'b']);
    expect(screen.getByText('No rows returned.')).toBeInTheDocument();
  });

  it('cuts long cells and shows values as text', () => {
    render(
      <DataTable
        label="Rows"
        columns={['long', 'obj', 'flag']}
        rows={[['x'.repeat(501), { k: [1] }, true]]}
      />,
    );
    expect(
      screen.getByText(
        `${'x'.repeat(500)}… (truncated, 501 chars — see JSON/AQL view for full value)`,
      ),
    ).toBeInTheDocument();
    expect(screen.getByText('{"k":[1]}')).toBeInTheDocument();
    expect(screen.getByText('true')).toBeInTheDocument();
  });

  it('cuts a 10 MB column name like a cell, and its menu copies the name whole', async () => {
    const host = installFakeHost();
    host.on('plugin:clipboard-manager|write_text', () => null);
    const name = 'n'.repeat(10 * 1024 * 1024);
    render(<DataTable label="Rows" columns={[name, 'b']} rows={[[1, 2]]} />);
    const header = screen.getAllByRole('columnheader')[0] as HTMLElement;
    const shown = `${'n'.repeat(500)}… (truncated, ${name.length.toLocaleString()} chars — see JSON/AQL view for full value)`;
    expect(header.textContent).toBe(shown);
    expect(header.title).toBe(shown);
    fireEvent.contextMenu(header, { clientX: 5, clientY: 5 });
    await act(async () => {
      fireEvent.click(screen.getByText(COPY_NAME));
    });
    expect(host.sent.at(-1)).toEqual({
      cmd: 'plugin:clipboard-manager|write_text',
      args: { text: name },
    });
  });

  it('folds a group away on a click on its header', () => {
    const { container } = render(
      <DataTable
        label="Rows"
        columns={['name', 'v']}
        rows={[
          ['a', '1'],
          ['b', '1'],
          ['a', '2'],
        ]}
        groupColumn="name"
        groupSortColumn="v"
      />,
    );
    expect(drawnRows(container)).toEqual([2, 0, 1]);
    fireEvent.click(screen.getByText('a', { selector: 'span' }));
    expect(drawnRows(container)).toEqual([1]);
    expect(screen.getByText('(2)')).toBeInTheDocument();
  });

  it('survives rows that are not arrays and labels named like inherited members', () => {
    localStorage.setItem(COLUMN_WIDTHS_KEY, '{"__proto__": 300}');
    const seen: RowRecord[] = [];
    const { container } = render(
      <DataTable
        label="Rows"
        columns={['constructor', '__proto__', 'toString']}
        rows={['loose', null, [1, 2, 3]]}
        getRowContextMenu={(record) => {
          seen.push(record);
          return [];
        }}
      />,
    );
    expect(colWidths(container)).toEqual(['220px', '300px', '220px']);
    expect(screen.getByText('loose')).toBeInTheDocument();
    fireEvent.contextMenu(container.querySelector('tr[data-row-index="0"]')!);
    expect(seen[0]?.constructor).toBe('loose');
    expect(seen[0]?.toString).toBeUndefined();
  });
});

describe('DataTable column widths', () => {
  it('stops a drag at 80 px, stores on release and reads the width at the next mount', () => {
    const { container, unmount } = render(
      <DataTable label="Rows" columns={['ehr_id', 'x']} rows={[]} />,
    );
    fireEvent.mouseDown(screen.getByRole('separator', { name: 'Resize ehr_id' }), { clientX: 300 });
    fireEvent.mouseMove(window, { clientX: 350 });
    expect(colWidths(container)).toEqual(['270px', '220px']);
    expect(storedWidths()).toBeNull();
    fireEvent.mouseMove(window, { clientX: -1000 });
    fireEvent.mouseUp(window);
    expect(storedWidths()).toEqual({ ehr_id: 80 });
    fireEvent.mouseMove(window, { clientX: 900 });
    expect(colWidths(container)).toEqual(['80px', '220px']);
    unmount();
    const again = render(<DataTable label="Rows" columns={['x', 'ehr_id', 'ehr_id']} rows={[]} />);
    expect(colWidths(again.container)).toEqual(['220px', '80px', '80px']);
  });

  it('keeps widths another table stored while this one was open', () => {
    const first = render(<DataTable label="Rows" columns={['a']} rows={[]} />);
    const second = render(<DataTable label="Rows" columns={['b']} rows={[]} />);
    fireEvent.mouseDown(within(second.container).getByRole('separator'), { clientX: 0 });
    fireEvent.mouseMove(window, { clientX: 30 });
    fireEvent.mouseUp(window);
    fireEvent.mouseDown(within(first.container).getByRole('separator'), { clientX: 0 });
    fireEvent.mouseMove(window, { clientX: 10 });
    fireEvent.mouseUp(window);
    expect(storedWidths()).toEqual({ a: 230, b: 250 });
  });

  // The review's case: a server names a column with millions of characters.
  it.each([
    ['a label too long to store', 'c'.repeat(2_000_000), 500],
    ['a full storage', 'refused', 0],
  ])('keeps a width for the session on %s, throwing nothing', (_case, label, room) => {
    localStorage.setItem(COLUMN_WIDTHS_KEY, '{"kept":90}');
    limitLocalStorage(1_000).leaveRoom(room);
    const uncaught: unknown[] = [];
    const onError = (event: ErrorEvent) => uncaught.push(event.error);
    window.addEventListener('error', onError);
    const { unmount } = render(<DataTable label="Rows" columns={['kept', label]} rows={[]} />);
    fireEvent.mouseDown(screen.getAllByRole('separator')[1]!, { clientX: 0 });
    fireEvent.mouseMove(window, { clientX: 100 });
    fireEvent.mouseUp(window);
    window.removeEventListener('error', onError);
    expect(uncaught).toEqual([]);
    expect(localStorage.getItem(COLUMN_WIDTHS_KEY)).toBe('{"kept":90}');
    unmount();
    const again = render(<DataTable label="Rows" columns={[label]} rows={[]} />);
    expect(colWidths(again.container)).toEqual(['320px']);
  });

  it('treats a damaged stored map as empty', () => {
    localStorage.setItem(COLUMN_WIDTHS_KEY, '{oops');
    const { container } = render(<DataTable label="Rows" columns={['a']} rows={[]} />);
    expect(colWidths(container)).toEqual(['220px']);
  });
});

describe('DataTable row menu', () => {
  const rows = [['e1', 'c1']];
  function renderWithMenu(onSelect = vi.fn()) {
    const getRowContextMenu = vi.fn((record: RowRecord) => [
      { label: `Open ${String(record.ehr_id)}`, onSelect },
      { label: 'Disabled', disabled: true, onSelect },
    ]);
    const view = render(
      <DataTable
        label="Rows"
        columns={['ehr_id', 'uid']}
        rows={rows}
        getRowContextMenu={getRowContextMenu}
      />,
    );
    const row = view.container.querySelector('tr[data-row-index="0"]')!;
    return { ...view, row, getRowContextMenu, onSelect };
  }

  it('opens on a right-click, closes on a choice and then runs the action', () => {
    const { row, onSelect } = renderWithMenu();
    const notPrevented = fireEvent.contextMenu(row, { clientX: 10, clientY: 20 });
    expect(notPrevented).toBe(false);
    expect(screen.getByRole('menuitem', { name: 'Disabled' })).toBeDisabled();
    fireEvent.click(screen.getByRole('menuitem', { name: 'Open e1' }));
    expect(onSelect).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
    ['a click elsewhere', () => fireEvent.click(document.body)],
    ['a right-click elsewhere', () => fireEvent.contextMenu(document.body)],
    ['a scroll of the table', () => fireEvent.scroll(screen.getByTestId('data-table-scroll'))],
  ])('closes on %s', (_name, act) => {
    const { row } = renderWithMenu();
    fireEvent.contextMenu(row);
    expect(screen.getByRole('menu')).toBeInTheDocument();
    act();
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('opens nothing for an empty list, and leaves the web view its menu without a menu builder', () => {
    const empty = render(
      <DataTable label="Rows" columns={['a']} rows={[['x']]} getRowContextMenu={() => []} />,
    );
    expect(fireEvent.contextMenu(empty.container.querySelector('tr[data-row-index="0"]')!)).toBe(
      false,
    );
    expect(screen.queryByRole('menu')).toBeNull();
    empty.unmount();
    const plain = render(<DataTable label="Rows" columns={['a']} rows={[['x']]} />);
    expect(fireEvent.contextMenu(plain.container.querySelector('tr[data-row-index="0"]')!)).toBe(
      true,
    );
  });

  it('runs the double-click action with the row record', () => {
    const onRowDoubleClick = vi.fn();
    const { container } = render(
      <DataTable
        label="Rows"
        columns={['a', 'b']}
        rows={[['x', 'y']]}
        onRowDoubleClick={onRowDoubleClick}
      />,
    );
    fireEvent.doubleClick(container.querySelector('tr[data-row-index="0"]')!);
    expect(onRowDoubleClick).toHaveBeenCalledWith({ a: 'x', b: 'y' });
  });
});

describe('menuPosition', () => {
  it.each([
    { at: [10, 20], items: 2, size: [800, 600], place: { left: 10, top: 20 } },
    { at: [790, 590], items: 2, size: [800, 600], place: { left: 600, top: 524 } },
    { at: [150, 100], items: 10, size: [150, 200], place: { left: 0, top: 0 } },
    { at: [-5, -5], items: 1, size: [800, 600], place: { left: 0, top: 0 } },
  ])('places a menu opened at $at in a window of $size', ({ at, items, size, place }) => {
    expect(menuPosition(at[0]!, at[1]!, items, size[0]!, size[1]!)).toEqual(place);
  });
});

describe('DataTable scrolling', () => {
  const many = Array.from({ length: 2000 }, (_, i) => [
    `row ${i}`,
    i % 7 === 0 ? 'line\nline\nline\nline' : 'x',
  ]);

  function mockLayout() {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(330);
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (
      this: HTMLElement,
    ) {
      // Multi-line rows are tall; the single-line reference row is 33 px.
      const tall = this.tagName === 'TR' && (this.textContent ?? '').includes('\n');
      return { height: tall ? 200 : 33 } as DOMRect;
    });
  }

  it('keeps the viewport covered when the first drawn row is tall', () => {
    mockLayout();
    const { container } = render(<DataTable label="Rows" columns={['a', 'b']} rows={many} />);
    expect(drawnRows(container)[0]).toBe(0);
    scrollTo(screen.getByTestId('data-table-scroll'), 33 * 1000);
    const drawn = drawnRows(container);
    expect(drawn).toContain(1000);
    expect(drawn).toContain(1009);
    expect(drawn).toHaveLength(330 / 33 + 30);
  });

  it('takes the height of rows that all wrap, so the rows drawn fill the scroll range', () => {
    mockLayout();
    const wrapped = many.map(([name]) => [name, 'line\nline']);
    const { container } = render(<DataTable label="Rows" columns={['a', 'b']} rows={wrapped} />);
    expect(drawnRows(container)).toHaveLength(Math.ceil(330 / 200) + 30);
    const box = screen.getByTestId('data-table-scroll');
    scrollTo(box, 200 * 1000);
    expect(drawnRows(container)).toContain(1000);
  });

  it('keeps its place on a re-render with the same rows and goes to the top with a new list', () => {
    mockLayout();
    const onRowDoubleClick = () => undefined;
    const { container, rerender } = render(
      <DataTable
        label="Rows"
        columns={['a', 'b']}
        rows={many}
        onRowDoubleClick={onRowDoubleClick}
      />,
    );
    const box = screen.getByTestId('data-table-scroll');
    scrollTo(box, 33 * 500);
    rerender(
      <DataTable
        label="Rows"
        columns={['a', 'b']}
        rows={many}
        onRowDoubleClick={() => undefined}
      />,
    );
    expect(box.scrollTop).toBe(33 * 500);
    expect(drawnRows(container)).toContain(500);
    rerender(<DataTable label="Rows" columns={['a', 'b']} rows={[...many]} />);
    expect(box.scrollTop).toBe(0);
    expect(drawnRows(container)[0]).toBe(0);
  });
});
