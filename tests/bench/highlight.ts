// formatJson plus JSON highlighting of a 20 MB text, in Node and in the web view engine.
// Run: xvfb-run -a npx tsx tests/bench/highlight.ts
import { loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';
import { makeJsonText, timeFormatAndHighlight, type HighlightFigures } from './highlightWorkload';
import { HIGHLIGHT_BENCH_BYTES, HIGHLIGHT_BENCH_ROUNDS } from './highlightSettings';
import { runInWebKit } from './runInWebKit';

const TARGET_MS = 1000;

function print(engine: string, rounds: HighlightFigures[]) {
  const best = rounds.reduce((a, b) => (b.totalMs < a.totalMs ? b : a));
  for (const [n, r] of rounds.entries()) {
    console.log(
      `${engine} round ${n + 1}: ${r.inputMB} MB in, ${r.formattedMB} MB formatted, ${r.htmlMB} MB HTML; ` +
        `formatJson ${r.formatMs} ms + highlight ${r.highlightMs} ms = ${r.totalMs} ms`,
    );
  }
  console.log(`${engine} best: ${best.totalMs} ms (target under ${TARGET_MS} ms in the web view)`);
}

// Figures from a busy machine are not comparable; say how busy it was.
console.log(
  `load average at start: ${loadavg()
    .map((n) => n.toFixed(1))
    .join(' ')}`,
);
const text = makeJsonText(HIGHLIGHT_BENCH_BYTES);
print(
  'node',
  Array.from({ length: HIGHLIGHT_BENCH_ROUNDS }, () => timeFormatAndHighlight(text)),
);

const root = join(dirname(fileURLToPath(import.meta.url)), 'highlight');
print('webkit', await runInWebKit<HighlightFigures[]>({ root }));
console.log(
  `load average at end: ${loadavg()
    .map((n) => n.toFixed(1))
    .join(' ')}`,
);
