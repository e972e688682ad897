// What the page does with a 20 MB JSON reply, step by step, the earlier way and the current way,
// and the table filter over 100,000 rows; shared by the Node and the web view runs.
import { formatJson } from '../../page/components/formatters';
import { highlightCode } from '../../page/components/highlight';
import { splitHighlightedLines } from '../../page/components/highlightedLines';
import { highlightJsonLineByLine } from '../../page/components/lineHighlighter';
import { computeFoldRanges, indentedJsonLayout } from '../../page/components/foldRanges';
import {
  applyColumnOptions,
  extractTabularData,
  filterRowsByColumn,
  makeRowFilter,
  tabularFromValue,
} from '../../page/components/tabular';
import { shownResponseText } from '../../page/components/responseText';
import { readResponseBody } from '../../page/requests/requestExecutor';
import { ehrIdFromResponse } from '../../page/resources/ehrIdFromResponse';
import { makeJsonText } from './highlightWorkload';
import { makeRows, TABLE_COLUMNS } from './viewers/workload';

export const LARGE_RESPONSE_BYTES = 20_000_000;
export const LARGE_RESPONSE_ROUNDS = 3;
const FILTER_EDITS = ['v', 'vi', 'vit', 'vita', 'vital'];
// The viewer draws a screen of lines and some above and below it.
const SCREEN_LINES = 80;
const TABLE_ROWS = 100_000;

/** Step names with their times in ms, in the order they ran. */
export type Steps = [string, number][];
export interface LargeResponseFigures {
  bodyMB: number;
  earlier: Steps[];
  current: Steps[];
  /** Only from the web view: the response panel's first screen. */
  panel?: Steps;
}

function timer() {
  const steps: Steps = [];
  let last = performance.now();
  return {
    steps,
    lap(name: string) {
      const now = performance.now();
      steps.push([name, Math.round(now - last)]);
      last = now;
    },
  };
}

// Arrival with the table shown, a few filter edits, then the JSON view. Earlier each step read the
// text again, every edit lower-cased every cell and the whole text was highlighted.
function earlier(body: string, table: unknown[][]): Steps {
  const t = timer();
  const response = formatJson(body);
  t.lap('format');
  const data = extractTabularData(response, 'json');
  t.lap('table');
  ehrIdFromResponse(response, 200);
  t.lap('ehr id');
  const visible = applyColumnOptions(data!);
  for (const edit of FILTER_EDITS) filterRowsByColumn(visible, 'name', edit);
  t.lap(`${FILTER_EDITS.length} filter edits`);
  splitHighlightedLines(highlightCode(response, 'json'));
  computeFoldRanges(response, 'json');
  t.lap('JSON view');
  filterRowsByColumn({ columnLabels: TABLE_COLUMNS, rows: table }, 'name', 'vital');
  t.lap('100k-row filter edit');
  return t.steps;
}

function current(body: string, table: unknown[][]): Steps {
  const t = timer();
  const read = readResponseBody(body);
  t.lap('format');
  const data = tabularFromValue(read.responseValue);
  t.lap('table');
  ehrIdFromResponse(read.response, 200, read.responseValue);
  t.lap('ehr id');
  const filter = makeRowFilter(applyColumnOptions(data!), 'name');
  for (const edit of FILTER_EDITS) filter.rows(edit);
  t.lap(`${FILTER_EDITS.length} filter edits`);
  // The viewer indents the value (here all at once, as it ends up), reads the lines and folds in
  // one pass, then draws a screen.
  const shown = shownResponseText(read.response, read.responseLanguage, read.responseValue);
  const layout = indentedJsonLayout(shown);
  const lines = highlightJsonLineByLine(shown, layout.lineStarts);
  for (let index = 0; index < SCREEN_LINES; index += 1) lines.at(index);
  t.lap('JSON view');
  const tableFilter = makeRowFilter({ columnLabels: TABLE_COLUMNS, rows: table }, 'name');
  tableFilter.prepare();
  t.lap('100k-row filter focus');
  tableFilter.rows('vital');
  t.lap('100k-row filter edit');
  return t.steps;
}

export function runLargeResponse(): LargeResponseFigures {
  const body = makeJsonText(LARGE_RESPONSE_BYTES);
  const table = makeRows(TABLE_ROWS);
  const rounds = (run: typeof earlier) =>
    Array.from({ length: LARGE_RESPONSE_ROUNDS }, () => run(body, table));
  return {
    bodyMB: Math.round(body.length / 1e5) / 10,
    earlier: rounds(earlier),
    current: rounds(current),
  };
}

export function printLargeResponse(engine: string, figures: LargeResponseFigures): void {
  console.log(`${engine}: body ${figures.bodyMB} MB`);
  for (const name of ['earlier', 'current'] as const) {
    for (const [n, steps] of figures[name].entries()) {
      const parts = steps.map(([step, ms]) => `${step} ${ms}`);
      console.log(`${engine} ${name} round ${n + 1}: ${parts.join(', ')} (ms)`);
    }
  }
  for (const [name, ms] of figures.panel ?? []) {
    console.log(`${engine} response panel, reply to first screen, ${name}: ${ms} ms`);
  }
}
