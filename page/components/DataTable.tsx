// Rows under column labels in a scrolling box that draws only the rows near the visible part.
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { writeClipboardText } from './bridge';
import { ContextMenu, type ContextMenuItem } from './ContextMenu';
import { copySelectionToClipboard } from './copySelection';
import { buildDisplayList, toRowRecord, type DataTableItem, type RowRecord } from './displayList';
import { rowCells, truncateCellText, type TableRow } from './tableValues';
import { useColumnWidths } from './useColumnWidths';
import { SCROLL_STOP_RING, useScrollStop } from './useScrollStop';
import { useViewportSize } from './useViewportSize';
import { typicalHeight, virtualWindow } from './virtualWindow';

export type { ContextMenuItem } from './ContextMenu';
export type { DataTableItem, RowRecord } from './displayList';
export { cellToText } from './tableValues';

export const TABLE_OVERSCAN_ROWS = 15;
export const DEFAULT_ROW_HEIGHT = 33;
export const COPY_NAME = 'Copy column name';

export interface DataTableProps {
  /** What the rows are ("Response rows"): the name of the box that scrolls them, a keyboard stop. */
  label: string;
  columns: readonly string[];
  rows: readonly unknown[];
  getRowContextMenu?: (row: RowRecord) => ContextMenuItem[];
  onRowDoubleClick?: (row: RowRecord) => void;
  groupColumn?: string;
  groupSortColumn?: string;
}

interface OpenMenu {
  x: number;
  y: number;
  items: ContextMenuItem[];
}

const NO_GROUPS: ReadonlySet<string> = new Set();
// The engine draws the bar of a box that scrolls sideways over the box's foot, where it takes the
// pointer too; room of its height under the last row lets that row be scrolled clear of it.
const SCROLL_BAR_ROOM = 'h-6';
const CELL = 'border-b border-gray-100 py-2 pr-3 align-top font-mono text-xs dark:border-gray-800';
// A run of punctuation such as a deep value's brackets breaks too, not only letters.
const CELL_TEXT = 'whitespace-pre-wrap break-all [overflow-wrap:anywhere]';

interface RowProps {
  row: TableRow;
  rowIndex: number;
  grouped: boolean;
  clickable: boolean;
  onContextMenu: (event: React.MouseEvent, row: TableRow) => void;
  onDoubleClick: (row: TableRow) => void;
}

const DataRow = memo(function DataRow({
  row,
  rowIndex,
  grouped,
  clickable,
  onContextMenu,
  onDoubleClick,
}: RowProps) {
  return (
    <tr
      data-row-index={rowIndex}
      className={`${rowIndex % 2 === 0 ? 'bg-white dark:bg-gray-950' : 'bg-gray-50 dark:bg-gray-900'} hover:bg-blue-50 dark:hover:bg-gray-800 ${clickable ? 'cursor-pointer' : ''}`}
      onContextMenu={(event) => onContextMenu(event, row)}
      onDoubleClick={() => onDoubleClick(row)}
    >
      {row.map((cell, index) => (
        <td key={index} className={`${CELL} ${index === 0 && grouped ? 'pl-6' : 'pl-3'}`}>
          <div className={CELL_TEXT}>{truncateCellText(cell)}</div>
        </td>
      ))}
    </tr>
  );
});

export function DataTable({
  label,
  columns,
  rows,
  getRowContextMenu,
  onRowDoubleClick,
  groupColumn,
  groupSortColumn,
}: DataTableProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const { width: viewportWidth, height: viewportHeight } = useViewportSize(boxRef);
  const { widths, getWidth, handleMouseDown } = useColumnWidths();
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(NO_GROUPS);
  const [rowHeight, setRowHeight] = useState(DEFAULT_ROW_HEIGHT);
  const [scrollOffset, setScrollOffset] = useState(0);
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const [shown, setShown] = useState({ rows, groupColumn });
  const latestOffset = useRef(0);
  const frame = useRef<number | null>(null);
  const scrollStop = useScrollStop(boxRef, label, rows);

  // A new row list (even of equal content) or grouping starts again at the top.
  const reset = shown.rows !== rows || shown.groupColumn !== groupColumn;
  if (reset) {
    setShown({ rows, groupColumn });
    setScrollOffset(0);
  }
  useLayoutEffect(() => {
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = null;
    latestOffset.current = 0;
    if (boxRef.current) boxRef.current.scrollTop = 0;
  }, [rows, groupColumn]);

  const grouped = groupColumn !== undefined && columns.includes(groupColumn);
  // Without grouping the display list is the rows themselves; items are made only for drawn rows.
  const groupedItems = useMemo(
    () =>
      grouped ? buildDisplayList(columns, rows, groupColumn, groupSortColumn, collapsed) : null,
    [grouped, columns, rows, groupColumn, groupSortColumn, collapsed],
  );
  const itemCount = groupedItems ? groupedItems.length : rows.length;
  const itemAt = (index: number): DataTableItem =>
    groupedItems?.[index] ?? { type: 'row', row: rowCells(rows[index]), rowIndex: index };

  // The height taken for every row is that of most rows drawn, not of the first: one tall row
  // cannot stretch every row's height and leave the viewport without drawn rows, and rows that
  // all wrap keep the scroll range steady, so its foot stays reachable.
  useLayoutEffect(() => {
    const drawn = bodyRef.current?.querySelectorAll(':scope > tr:not([aria-hidden])') ?? [];
    const measured = typicalHeight([...drawn].map((tr) => tr.getBoundingClientRect().height));
    if (measured !== 0) setRowHeight((h) => (Math.abs(measured - h) > 0.5 ? measured : h));
  }, [groupedItems, rows, columns, widths]);

  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  useEffect(() => {
    if (!menu) return undefined;
    const close = () => setMenu(null);
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    window.addEventListener('click', close);
    window.addEventListener('contextmenu', close);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('click', close);
      window.removeEventListener('contextmenu', close);
      window.removeEventListener('keydown', onKey);
    };
  }, [menu]);

  const onScroll = (event: React.UIEvent<HTMLDivElement>) => {
    latestOffset.current = event.currentTarget.scrollTop;
    setMenu(null);
    if (frame.current !== null) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      setScrollOffset(latestOffset.current);
    });
  };

  const onRowContextMenu = useCallback(
    (event: React.MouseEvent, row: TableRow) => {
      if (!getRowContextMenu) return;
      event.preventDefault();
      event.stopPropagation();
      const entries = getRowContextMenu(toRowRecord(columns, row));
      if (entries.length > 0) setMenu({ x: event.clientX, y: event.clientY, items: entries });
    },
    [getRowContextMenu, columns],
  );
  const onDoubleClick = useCallback(
    (row: TableRow) => onRowDoubleClick?.(toRowRecord(columns, row)),
    [onRowDoubleClick, columns],
  );
  // A name may be longer than any header can draw: the header shows it cut, its menu copies it whole.
  const onHeaderContextMenu = (event: React.MouseEvent, label: string) => {
    event.preventDefault();
    event.stopPropagation();
    const copyName = () => void writeClipboardText(label).catch(() => undefined);
    setMenu({
      x: event.clientX,
      y: event.clientY,
      items: [{ label: COPY_NAME, onSelect: copyName }],
    });
  };
  const toggleGroup = (key: string) =>
    setCollapsed((current) => {
      const next = new Set(current);
      if (!next.delete(key)) next.add(key);
      return next;
    });

  const view = virtualWindow(
    itemCount,
    reset ? 0 : scrollOffset,
    viewportHeight,
    rowHeight,
    TABLE_OVERSCAN_ROWS,
  );
  const span = Math.max(1, columns.length);
  const tableWidth = columns.reduce((sum, label) => sum + getWidth(label), 0);
  const spacer = (height: number) =>
    height > 0 ? (
      <tr aria-hidden="true">
        <td colSpan={span} style={{ height, padding: 0 }} />
      </tr>
    ) : null;

  const drawItem = (item: DataTableItem) =>
    item.type === 'group' ? (
      <tr
        key={`group:${item.key}`}
        className="cursor-pointer bg-gray-100 hover:bg-gray-200 dark:bg-gray-800 dark:hover:bg-gray-700"
        onClick={() => toggleGroup(item.key)}
      >
        <td colSpan={span} className={`${CELL} pl-3 font-semibold`}>
          <div className="flex items-center gap-1 overflow-hidden">
            {collapsed.has(item.key) ? <ChevronRight size={12} /> : <ChevronDown size={12} />}
            <span className="truncate">{item.label}</span>
            <span className="font-normal text-gray-400">({item.count})</span>
          </div>
        </td>
      </tr>
    ) : (
      <DataRow
        key={`row:${item.rowIndex}`}
        row={item.row}
        rowIndex={item.rowIndex}
        grouped={grouped}
        clickable={onRowDoubleClick !== undefined}
        onContextMenu={onRowContextMenu}
        onDoubleClick={onDoubleClick}
      />
    );

  return (
    <div
      ref={boxRef}
      data-testid="data-table-scroll"
      {...scrollStop}
      className={`relative mt-4 min-h-0 flex-1 overflow-auto rounded-lg border border-gray-200 dark:border-gray-800 ${SCROLL_STOP_RING}`}
      onScroll={onScroll}
      onCopy={copySelectionToClipboard}
    >
      <table
        className="table-fixed border-separate border-spacing-0 text-left text-sm"
        style={{ width: tableWidth }}
      >
        <colgroup>
          {columns.map((label, index) => (
            <col key={index} style={{ width: getWidth(label) }} />
          ))}
        </colgroup>
        <thead>
          <tr>
            {columns.map((label, index) => {
              const shown = truncateCellText(label);
              return (
                <th
                  key={index}
                  title={shown}
                  className={`sticky top-0 z-10 border-b border-gray-200 bg-gray-50 px-3 py-2 font-semibold dark:border-gray-800 dark:bg-gray-900 ${index < columns.length - 1 ? 'border-r' : ''}`}
                  onContextMenu={(event) => onHeaderContextMenu(event, label)}
                >
                  <div className="truncate">{shown}</div>
                  <span
                    role="separator"
                    aria-orientation="vertical"
                    aria-label={`Resize ${shown}`}
                    className="absolute right-0 top-0 h-full w-1.5 cursor-col-resize hover:bg-blue-400/30 active:bg-blue-500/50"
                    onMouseDown={(event) => handleMouseDown(label, event)}
                  />
                </th>
              );
            })}
          </tr>
        </thead>
        <tbody ref={bodyRef}>
          {spacer(view.spaceBefore)}
          {Array.from({ length: view.end - view.start }, (_, offset) =>
            drawItem(itemAt(view.start + offset)),
          )}
          {spacer(view.spaceAfter)}
        </tbody>
      </table>
      {rows.length === 0 && <p className="px-3 py-4 text-sm text-gray-500">No rows returned.</p>}
      {tableWidth > viewportWidth && <div aria-hidden="true" className={SCROLL_BAR_ROOM} />}
      {menu && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          items={menu.items}
          onSelect={(item) => {
            setMenu(null);
            item.onSelect();
          }}
        />
      )}
    </div>
  );
}
