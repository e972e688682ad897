// Benchmark page: mounts the code viewer and the data table with generated data and reports
// times measured inside the engine. Kept out of the product; the runner serves it locally.
import { useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { CodeViewer } from '../../../page/components/CodeViewer';
import { DataTable } from '../../../page/components/DataTable';
import { filterRowsByColumn } from '../../../page/components/tabular';
import { makeJsonLines, makeRows, TABLE_COLUMNS } from './workload';
import { highlightCode } from '../../../page/components/highlight';
import { computeFoldRanges, visibleLineIndexes } from '../../../page/components/foldRanges';
import { buildDisplayList } from '../../../page/components/displayList';
import { splitHighlightedLines } from '../../../page/components/highlightedLines';
import { reportBench } from '../benchPage';
import './bench.css';

const stage = document.getElementById('stage') as HTMLElement;
const frame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));
// Two frames: the first runs layout and paint of what was committed, the second starts after it.
const painted = async () => {
  await frame();
  await frame();
};
const round = (ms: number) => Math.round(ms * 10) / 10;

let root: Root | null = null;
function mount(node: React.ReactNode) {
  root?.unmount();
  stage.replaceChildren();
  root = createRoot(stage);
  flushSync(() => root?.render(node));
}

async function viewerBench(lines: number) {
  const text = makeJsonLines(lines);
  mount(null);
  await painted();
  const start = performance.now();
  mount(<CodeViewer label="Response body" content={text} language="json" />);
  const committedMs = performance.now() - start;
  await painted();
  const firstScreenMs = performance.now() - start;
  await painted(); // the measured line height settles
  const scroll = stage.querySelector<HTMLElement>('[data-testid="code-viewer-scroll"]')!;
  const lineHeight = stage.querySelector('[data-line-index]')!.getBoundingClientRect().height;
  const lineElements = stage.querySelectorAll('[data-line-index]').length;
  const jumpStart = performance.now();
  scroll.scrollTop = scroll.scrollHeight;
  // Bounded wait for the last line to be drawn.
  for (let i = 0; i < 120 && !stage.querySelector(`[data-line-index="${lines - 1}"]`); i += 1)
    await frame();
  const jumpMs = performance.now() - jumpStart;
  return {
    lines,
    firstScreenMs: round(firstScreenMs),
    committedMs: round(committedMs),
    lineElements,
    viewportHeight: scroll.clientHeight,
    lineHeight: round(lineHeight),
    targetLineElements: Math.ceil(scroll.clientHeight / lineHeight) + 40,
    jumpToLastLineMs: round(jumpMs),
    lastLineDrawn: stage.querySelector(`[data-line-index="${lines - 1}"]`) !== null,
  };
}

type Rows = readonly (readonly unknown[])[];

function FilterableTable({
  rows,
  onReady,
}: {
  rows: Rows;
  onReady: (set: (r: Rows) => void) => void;
}) {
  const [shown, setShown] = useState(rows);
  onReady(setShown);
  return <DataTable label="Response rows" columns={TABLE_COLUMNS} rows={shown} />;
}

async function tableBench(count: number) {
  const rows = makeRows(count);
  mount(null);
  await painted();
  let setRows: (r: Rows) => void = () => undefined;
  const start = performance.now();
  mount(<FilterableTable rows={rows} onReady={(set) => (setRows = set)} />);
  const committedMs = performance.now() - start;
  await painted();
  const firstScreenMs = performance.now() - start;
  await painted();
  const box = stage.querySelector<HTMLElement>('[data-testid="data-table-scroll"]')!;
  const header = stage.querySelector('thead')!.getBoundingClientRect().height;
  const rowHeight = stage.querySelector('tr[data-row-index]')!.getBoundingClientRect().height;
  const viewportRows = Math.ceil(box.clientHeight / rowHeight);
  const drawnWhileScrolling: number[] = [];
  const viewportCovered: boolean[] = [];
  for (const fraction of [0.1, 0.35, 0.6, 0.85, 1]) {
    box.scrollTop = fraction * (box.scrollHeight - box.clientHeight);
    // A few frames: at the very end the scroll range shrinks once and the position follows.
    await painted();
    await painted();
    const drawn = stage.querySelectorAll('tr[data-row-index]');
    drawnWhileScrolling.push(drawn.length);
    const view = box.getBoundingClientRect();
    const first = drawn[0]?.getBoundingClientRect();
    const last = drawn[drawn.length - 1]?.getBoundingClientRect();
    viewportCovered.push(
      !!first && !!last && first.top <= view.top + header && last.bottom >= view.bottom - 1,
    );
  }
  const filterStart = performance.now();
  const filtered = filterRowsByColumn({ columnLabels: TABLE_COLUMNS, rows }, 'name', 'vital');
  const filterMs = performance.now() - filterStart;
  const redrawStart = performance.now();
  flushSync(() => setRows(filtered));
  await painted();
  const filterRedrawMs = performance.now() - redrawStart;
  return {
    rows: count,
    columns: TABLE_COLUMNS.length,
    firstScreenMs: round(firstScreenMs),
    committedMs: round(committedMs),
    viewportHeight: box.clientHeight,
    headerHeight: round(header),
    rowHeight: round(rowHeight),
    targetRows: viewportRows + 30,
    rowsInDocumentWhileScrolling: drawnWhileScrolling,
    viewportCovered,
    filterMs: round(filterMs),
    filteredRows: filtered.length,
    filterAndRedrawMs: round(filterRedrawMs),
  };
}

// What a user would get without virtualisation: every row in one plain HTML table.
async function plainTableBench(count: number) {
  const rows = makeRows(count);
  root?.unmount();
  root = null;
  stage.replaceChildren();
  await painted();
  const start = performance.now();
  const box = document.createElement('div');
  box.style.cssText = 'overflow:auto; height:100%';
  const table = document.createElement('table');
  const head = table.createTHead().insertRow();
  for (const label of TABLE_COLUMNS) head.insertCell().textContent = label;
  const body = table.createTBody();
  for (const row of rows) {
    const tr = body.insertRow();
    for (const cell of row) tr.insertCell().textContent = cell === null ? '' : String(cell);
  }
  box.append(table);
  stage.append(box);
  await painted();
  const firstScreenMs = performance.now() - start;
  return {
    rows: count,
    firstScreenMs: round(firstScreenMs),
    rowsInDocument: table.rows.length - 1,
  };
}

// Laps in ms by name, each from the end of the one before (or from a restart).
function stopwatch() {
  const times: Record<string, number> = {};
  let at = performance.now();
  return {
    times,
    lap(name: string) {
      const now = performance.now();
      times[name] = round(now - at);
      at = now;
    },
    restart() {
      at = performance.now();
    },
  };
}

// Where the time of the viewer's first screen goes, step by step.
async function viewerSteps(lines: number) {
  const text = makeJsonLines(lines);
  const { times, lap } = stopwatch();
  let sum = 0;
  for (let i = 0; i < 1e7; i += 1) sum += i % 7;
  lap(`loop1e7(${sum % 2})`);
  const html = highlightCode(text, 'json');
  lap('highlight');
  const split = splitHighlightedLines(html);
  lap('split');
  const folds = computeFoldRanges(text, 'json');
  lap('folds');
  visibleLineIndexes(split.length, folds, new Set());
  lap('visible');
  return times;
}

async function tableSteps(count: number) {
  const { times, lap, restart } = stopwatch();
  const rows = makeRows(count);
  lap('makeRows');
  await painted();
  restart();
  await painted();
  lap('idleTwoFrames');
  buildDisplayList(TABLE_COLUMNS, rows, undefined, undefined, new Set());
  lap('displayList');
  for (let i = 1; i <= 3; i += 1) {
    filterRowsByColumn({ columnLabels: TABLE_COLUMNS, rows }, 'name', 'vital');
    lap(`filter${i}`);
  }
  mount(<DataTable label="Response rows" columns={TABLE_COLUMNS} rows={rows} />);
  lap('mountCommit');
  await painted();
  lap('paint');
  return times;
}

declare const __BENCH_STEPS__: boolean;
declare const __PLAIN_ROWS__: number;

reportBench(async () => {
  if (__BENCH_STEPS__)
    return { viewerSteps: await viewerSteps(100_000), tableSteps: await tableSteps(100_000) };
  const viewer = await viewerBench(100_000);
  const table = await tableBench(100_000);
  const plain = await plainTableBench(__PLAIN_ROWS__);
  return { viewer, table, plain };
});
