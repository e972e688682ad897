// The highlighters and formatters on the worst inputs we know how to build, 1 MB each.
// Each case runs at growing sizes (16 KB up to 1 MB, four times larger at each step), so a path
// that grows faster than its input shows in the figures; a case stops growing once one step
// takes longer than STEP_LIMIT_MS.
// Then the shapes of reply at their own sizes: nesting 1k/10k/100k deep, one line of 1/10/50 MB,
// a 10 MB column name and a 1.3 MB composition in the editor; each prints its time and its growth
// from the step before. These time the page's own code in Node; tests/bench/shapesInWebKit.ts
// times the same shapes drawn in the engine.
// Run: npx tsx tests/bench/adversarial.ts [case name filter]
import { loadavg } from 'node:os';
import { performance } from 'node:perf_hooks';
import { highlightAql, highlightJson, highlightXml } from '../../page/components/highlight';
import { highlightLines } from '../../page/components/lineHighlighter';
import { splitHighlightedLines } from '../../page/components/highlightedLines';
import { editorLines } from '../../page/components/editorLines';
import { lineStartOffsets } from '../../page/components/foldRanges';
import { indentJson } from '../../page/components/indentation';
import { IndentedJsonWriter } from '../../page/components/indentedJsonWriter';
import { LINE_PIECE_CHARS, lineRows } from '../../page/components/lineRows';
import { cellToText, truncateCellText } from '../../page/components/tableValues';
import { composition } from './shapes/workload';
import {
  extractAqlParameters,
  formatAql,
  formatJson,
  formatXml,
} from '../../page/components/formatters';

const SIZES = [16 * 1024, 64 * 1024, 256 * 1024, 1024 * 1024];
const STEP_LIMIT_MS = 5000;

interface Case {
  name: string;
  /** A text of about `bytes` characters. */
  make: (bytes: number) => string;
  run: (text: string) => unknown;
}

/** `unit` repeated to about `bytes` characters, between `head` and `tail`. */
function fill(bytes: number, unit: string, head = '', tail = ''): string {
  return head + unit.repeat(Math.max(1, Math.floor((bytes - head.length) / unit.length))) + tail;
}

const allLines = (lines: { count: number; at: (i: number) => string }) => {
  let total = 0;
  for (let i = 0; i < lines.count; i += 1) total += lines.at(i).length;
  return total;
};

const CASES: Case[] = [
  // JSON
  {
    name: 'json highlight: unclosed string of escaped quotes',
    make: (n) => fill(n, '\\"', '"'),
    run: highlightJson,
  },
  {
    name: 'json highlight: quotes and backslashes',
    make: (n) => fill(n, '"\\'),
    run: highlightJson,
  },
  {
    name: 'json highlight: bad escapes after long runs',
    make: (n) => fill(n, `"${'a'.repeat(60)}\\u`),
    run: highlightJson,
  },
  {
    name: 'json highlight: number-like runs',
    make: (n) => fill(n, '-1e1.1e-'),
    run: highlightJson,
  },
  {
    name: 'json highlight: blanks after strings',
    make: (n) => fill(n, `"k"${' '.repeat(500)}x`),
    run: highlightJson,
  },
  {
    name: 'json lines: unclosed string over many lines',
    make: (n) => fill(n, '\\"\n', '"'),
    run: (t) => allLines(highlightLines(t, 'json')),
  },
  {
    name: 'json format: invalid, unclosed string',
    make: (n) => fill(n, '\\"', '["'),
    run: tryFormat,
  },
  {
    name: 'json format: deep nesting',
    make: (n) => '['.repeat(n / 2) + ']'.repeat(n / 2),
    run: tryFormat,
  },
  // XML
  { name: 'xml highlight: one long word', make: (n) => fill(n, 'a'), run: highlightXml },
  {
    name: 'xml highlight: words after digits',
    make: (n) => fill(n, '1-a.b:c_'),
    run: highlightXml,
  },
  { name: 'xml highlight: unclosed comments', make: (n) => fill(n, '<!--'), run: highlightXml },
  {
    name: 'xml highlight: unclosed attribute value',
    make: (n) => fill(n, 'a ', 'x="'),
    run: highlightXml,
  },
  {
    name: 'xml highlight: attribute names without values',
    make: (n) => fill(n, `${'n'.repeat(50)}=`),
    run: highlightXml,
  },
  {
    name: 'xml lines: comment over many lines',
    make: (n) => fill(n, '<a>\n', '<!--', '-->'),
    run: (t) => allLines(highlightLines(t, 'xml')),
  },
  { name: 'xml format: deep nesting', make: (n) => fill(n, '<a>'), run: formatXml },
  { name: 'xml format: tag never closed', make: (n) => fill(n, ' b', '<a'), run: formatXml },
  {
    name: 'xml format: blanks between tags',
    make: (n) => fill(n, `>${' '.repeat(200)}x`),
    run: formatXml,
  },
  // AQL
  {
    name: "aql highlight: unclosed '...' of escaped quotes",
    make: (n) => fill(n, "\\'", "'"),
    run: highlightAql,
  },
  {
    name: 'aql highlight: unclosed "..." of escaped quotes',
    make: (n) => fill(n, '\\"', '"'),
    run: highlightAql,
  },
  {
    name: 'aql highlight: both quotes, escaped',
    make: (n) => fill(n, `\\'\\"`, `'"`),
    run: highlightAql,
  },
  {
    name: 'aql highlight: digits before letters',
    make: (n) => fill(n, `${'1'.repeat(100)}a `),
    run: highlightAql,
  },
  {
    name: 'aql highlight: exponent-like runs',
    make: (n) => fill(n, '1e1e1.1e'),
    run: highlightAql,
  },
  {
    name: 'aql format: unclosed literal of escaped quotes',
    make: (n) => fill(n, "\\'", "SELECT e FROM EHR e WHERE x = '"),
    run: formatAql,
  },
  {
    name: 'aql format: blanks before no keyword',
    make: (n) => fill(n, ' ', 'SELECT a FROM EHR e WHERE x', 'y'),
    run: formatAql,
  },
  {
    name: 'aql format: blanks between many conditions',
    make: (n) => fill(n, ` x${' '.repeat(100)}AND`, 'SELECT a FROM EHR e WHERE'),
    run: formatAql,
  },
  {
    name: 'aql format: deep brackets',
    make: (n) => fill(n, '(', 'SELECT a FROM EHR e WHERE '),
    run: formatAql,
  },
  {
    name: 'aql format: many clauses',
    make: (n) => fill(n, 'SELECT a, b FROM c WHERE d AND e ORDER BY f '),
    run: formatAql,
  },
  {
    name: 'aql parameters: unclosed literal of escaped quotes',
    make: (n) => fill(n, "\\'$p", "'"),
    run: extractAqlParameters,
  },
  // Markup split into lines, whatever made it.
  {
    name: 'markup lines: one token over many lines',
    make: (n) => `<span class="hl-xc">${fill(n, 'x\n')}</span>`,
    run: splitHighlightedLines,
  },
];

/** formatJson throws for what it cannot read; the time until then is what counts here. */
function tryFormat(text: string): unknown {
  try {
    return formatJson(text);
  } catch (error) {
    return error;
  }
}

function timeOnce(run: () => unknown): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

const filter = process.argv[2] ?? '';
console.log(
  `load average at start: ${loadavg()
    .map((n) => n.toFixed(1))
    .join(' ')}`,
);
console.log(
  `sizes: ${SIZES.map((s) => `${s / 1024} KB`).join(', ')}; a case stops after a step over ${STEP_LIMIT_MS} ms`,
);
for (const c of CASES) {
  if (!c.name.includes(filter)) continue;
  const figures: string[] = [];
  let previous: number | null = null;
  for (const size of SIZES) {
    const text = c.make(size);
    let ms: number;
    try {
      ms = timeOnce(() => c.run(text));
    } catch (error) {
      figures.push(`${Math.round(text.length / 1024)} KB failed: ${String(error).slice(0, 80)}`);
      break;
    }
    const growth = previous !== null && previous > 0.5 ? ` (x${(ms / previous).toFixed(1)})` : '';
    figures.push(`${Math.round(text.length / 1024)} KB ${ms.toFixed(1)} ms${growth}`);
    previous = ms;
    if (ms > STEP_LIMIT_MS) {
      figures.push('stopped: too slow to grow further');
      break;
    }
  }
  console.log(`${c.name}: ${figures.join(', ')}`);
}
interface ShapeCase {
  name: string;
  sizes: Array<{ label: string; make: () => unknown }>;
  run: (input: never) => unknown;
}

const deep = (depth: number) => () => JSON.parse(`${'['.repeat(depth)}"end"${']'.repeat(depth)}`);
const DEPTHS = [1_000, 10_000, 100_000].map((depth) => ({
  label: `depth ${depth.toLocaleString()}`,
  make: deep(depth),
}));
const MB = 1024 * 1024;
const LINES = [1, 10, 50].map((mb) => ({
  label: `${mb} MB`,
  make: () => `["${'x'.repeat(mb * MB)}"]`,
}));
const COMPOSITION_TEXT = indentJson(composition(0.95 * MB));
const EDITOR_VIEW = { scrollLeft: 0, width: 1000, height: 600, lineHeight: 16, charWidth: 7 };

/** What the viewer does before its first screen of a one-line reply: lines, rows, one screen of pieces. */
function viewerFirstScreen(text: string): number {
  const starts = lineStartOffsets(text);
  const rows = lineRows(starts, text.length, null);
  let drawn = 0;
  for (let row = 0; row < Math.min(rows.count, 60); row += 1) {
    const { line, piece } = rows.at(row);
    const from = (starts[line] ?? 0) + piece * LINE_PIECE_CHARS;
    drawn += highlightJson(text.slice(from, from + LINE_PIECE_CHARS)).length;
  }
  return drawn;
}

/** One keystroke's work in the editor: the lines read anew and the screen at `at` coloured. */
function editorKey(text: string, at: number): number {
  const typed = `${text.slice(0, at)}x${text.slice(at)}`;
  const starts = lineStartOffsets(typed);
  const line = starts.findIndex((start) => start > at) - 1;
  return editorLines(typed, starts, { ...EDITOR_VIEW, scrollTop: Math.max(0, line) * 16 }, 'json')
    .length;
}

const SHAPES: ShapeCase[] = [
  { name: 'deep: cell text', sizes: DEPTHS, run: cellToText },
  { name: 'deep: indented text', sizes: DEPTHS, run: indentJson },
  {
    name: 'deep: viewer first screen',
    sizes: DEPTHS,
    run: (value: unknown) => new IndentedJsonWriter(value).writeLines(200),
  },
  { name: 'one line: viewer first screen', sizes: LINES, run: viewerFirstScreen },
  {
    name: 'column name: header text',
    sizes: [1, 10].map((mb) => ({ label: `${mb} MB`, make: () => 'n'.repeat(mb * MB) })),
    run: truncateCellText,
  },
  {
    name: 'composition: load (indent)',
    sizes: [
      {
        label: `${Math.round(COMPOSITION_TEXT.length / 1024)} KB`,
        make: () => JSON.parse(COMPOSITION_TEXT),
      },
    ],
    run: indentJson,
  },
  {
    name: 'composition: keystroke at the end',
    sizes: [
      { label: `${Math.round(COMPOSITION_TEXT.length / 1024)} KB`, make: () => COMPOSITION_TEXT },
    ],
    run: (text: string) => editorKey(text, text.length),
  },
  {
    name: 'composition: keystroke in the middle',
    sizes: [
      { label: `${Math.round(COMPOSITION_TEXT.length / 1024)} KB`, make: () => COMPOSITION_TEXT },
    ],
    run: (text: string) => editorKey(text, text.length >> 1),
  },
];

for (const shape of SHAPES) {
  if (!shape.name.includes(filter)) continue;
  const figures: string[] = [];
  let previous: number | null = null;
  for (const size of shape.sizes) {
    const input = size.make();
    let ms: number;
    try {
      ms = timeOnce(() => (shape.run as (input: unknown) => unknown)(input));
    } catch (error) {
      figures.push(`${size.label} failed: ${String(error).slice(0, 80)}`);
      break;
    }
    const growth = previous !== null && previous > 0.5 ? ` (x${(ms / previous).toFixed(1)})` : '';
    figures.push(`${size.label} ${ms.toFixed(1)} ms${growth}`);
    previous = ms;
  }
  console.log(`${shape.name}: ${figures.join(', ')}`);
}
console.log(
  `load average at end: ${loadavg()
    .map((n) => n.toFixed(1))
    .join(' ')}`,
);
