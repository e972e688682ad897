// The highlighters and formatters on the worst inputs we know how to build, 1 MB each.
// Each case runs at growing sizes (16 KB up to 1 MB, four times larger at each step), so a path
// that grows faster than its input shows in the figures; a case stops growing once one step
// takes longer than STEP_LIMIT_MS.
// Run: npx tsx tests/bench/adversarial.ts [case name filter]
import { loadavg } from 'node:os';
import { performance } from 'node:perf_hooks';
import { highlightAql, highlightJson, highlightXml } from '../../page/components/highlight';
import { highlightLines } from '../../page/components/lineHighlighter';
import { splitHighlightedLines } from '../../page/components/highlightedLines';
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
console.log(
  `load average at end: ${loadavg()
    .map((n) => n.toFixed(1))
    .join(' ')}`,
);
