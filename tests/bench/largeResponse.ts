// What the page does with a 20 MB JSON reply, step by step, the earlier way and the current way.
// Run: npx tsx tests/bench/largeResponse.ts
import { loadavg } from 'node:os';
import { formatJson } from '../../page/components/formatters';
import { highlightCode } from '../../page/components/highlight';
import { splitHighlightedLines } from '../../page/components/highlightedLines';
import { computeFoldRanges } from '../../page/components/foldRanges';
import {
  applyColumnOptions,
  extractTabularData,
  filterRowsByColumn,
  makeRowFilter,
  tabularFromValue,
} from '../../page/components/tabular';
import { readResponseBody } from '../../page/requests/requestExecutor';
import { ehrIdFromResponse } from '../../page/resources/ehrIdFromResponse';
import { makeJsonText } from './highlightWorkload';

const BYTES = 20_000_000;
const ROUNDS = 3;
const FILTER_EDITS = ['v', 'vi', 'vit', 'vita', 'vital'];

type Steps = Record<string, number>;

function timer() {
  const steps: Steps = {};
  let last = performance.now();
  return {
    steps,
    lap(name: string) {
      const now = performance.now();
      steps[name] = Math.round(now - last);
      last = now;
    },
  };
}

// Arrival with the table shown, then one switch to the JSON view: each step read the text again.
function earlier(body: string): Steps {
  const t = timer();
  const response = formatJson(body);
  t.lap('format');
  const table = extractTabularData(response, 'json');
  t.lap('table');
  ehrIdFromResponse(response, 200);
  t.lap('ehr id');
  const visible = applyColumnOptions(table!);
  for (const edit of FILTER_EDITS) filterRowsByColumn(visible, 'name', edit);
  t.lap(`${FILTER_EDITS.length} filter edits`);
  splitHighlightedLines(highlightCode(response, 'json'));
  computeFoldRanges(response, 'json');
  t.lap('JSON view');
  return t.steps;
}

function current(body: string): Steps {
  const t = timer();
  const read = readResponseBody(body);
  t.lap('format');
  const table = tabularFromValue(read.responseValue);
  t.lap('table');
  ehrIdFromResponse(read.response, 200, read.responseValue);
  t.lap('ehr id');
  const filter = makeRowFilter(applyColumnOptions(table!), 'name');
  for (const edit of FILTER_EDITS) filter(edit);
  t.lap(`${FILTER_EDITS.length} filter edits`);
  splitHighlightedLines(highlightCode(read.response, 'json'));
  computeFoldRanges(read.response, 'json');
  t.lap('JSON view');
  return t.steps;
}

function print(name: string, rounds: Steps[]) {
  for (const [n, steps] of rounds.entries()) {
    const total = Object.values(steps).reduce((a, b) => a + b, 0);
    const parts = Object.entries(steps).map(([step, ms]) => `${step} ${ms}`);
    console.log(`${name} round ${n + 1}: ${parts.join(', ')} = ${total} ms`);
  }
}

console.log(
  `load average at start: ${loadavg()
    .map((n) => n.toFixed(1))
    .join(' ')}`,
);
const body = makeJsonText(BYTES);
console.log(`body: ${(body.length / 1e6).toFixed(1)} MB`);
print(
  'earlier',
  Array.from({ length: ROUNDS }, () => earlier(body)),
);
print(
  'current',
  Array.from({ length: ROUNDS }, () => current(body)),
);
console.log(
  `load average at end: ${loadavg()
    .map((n) => n.toFixed(1))
    .join(' ')}`,
);
