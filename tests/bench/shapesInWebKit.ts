// Runs the reply shapes benchmark page in WebKitGTK's MiniBrowser and prints its figures: deep
// nesting, one long line and a huge column name against a screen of ordinary text, and the
// composition editor against a plain text area. Then the web process's peak memory with the
// 100,000-deep reply against an empty page.
// Usage: xvfb-run -a npx tsx tests/bench/shapesInWebKit.ts
import { resolve } from 'node:path';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { runInWebKit } from './runInWebKit';
import { webProcessPeakMB } from './webProcessMemory';

type Row = { shape: string; size: string; firstScreenMs: number } & Record<string, number>;

const RUN_BOUND_MS = 20 * 60_000;

async function run(only: string) {
  let peak: number | null = null;
  const figures = await runInWebKit<{
    editor?: Record<string, number>;
    shapes?: Row[];
    alone?: unknown;
  }>({
    root: resolve(import.meta.dirname, 'shapes'),
    plugins: [
      react(),
      tailwindcss(),
      {
        name: 'shapes-settings',
        config: () => ({ define: { __SHAPES_ONLY__: JSON.stringify(only) } }),
      },
    ],
    timeoutMs: RUN_BOUND_MS,
    pollTimeoutMs: RUN_BOUND_MS,
    // The program turns the web view's hardware acceleration off; MiniBrowser is run the same way.
    env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
    beforeEnd: (group) => {
      peak = webProcessPeakMB(group);
    },
  });
  return { figures, peak };
}

const { figures } = await run('');
console.log(
  'Times from mounting to the first painted screen, in the engine (ms), beside the floor:',
);
console.log('a screen of ordinary JSON in the same viewer (a short column name for the table).');
console.log(
  '"restMs": the text written after the first screen, in slices between which input is served.',
);
let before: { shape: string; firstScreenMs: number } | undefined;
for (const row of figures.shapes ?? []) {
  const growth =
    before !== undefined && before.shape === row.shape
      ? ` (x${(row.firstScreenMs / before.firstScreenMs).toFixed(1)} from the step before)`
      : '';
  const { shape, size, ...values } = row;
  console.log(`  ${shape} ${size}: ${JSON.stringify(values)}${growth}`);
  before = row;
}
const e = figures.editor ?? {};
console.log(
  `Composition editor, ${e.compositionChars?.toLocaleString()} characters (median of 5, interleaved with a plain text area):`,
);
console.log(
  `  "Load current" (read, indent, draw) to first screen: ${e.loadToFirstScreenMs} ms; plain text area given the text: ${e.plainTextAreaLoadMs} ms`,
);
for (const place of ['AtEnd', 'InMiddle'] as const) {
  const key = e[`key${place}Ms`] ?? Number.NaN;
  const plain = e[`plainKey${place}Ms`] ?? Number.NaN;
  console.log(
    `  keystroke ${place === 'AtEnd' ? 'at the end' : 'in the middle'}: ${key} ms; plain text area: ${plain} ms; target 2 x plain + 16 = ${Math.round(2 * plain + 16)} ms`,
  );
}
console.log(
  '  (each keystroke is timed from the key to two painted frames later, the same way for both;\n' +
    '  the key at the end is the first after the load, so it includes moving the focus into the text area)',
);

const empty = await run('none');
const parsed = await run('parse');
const deep = await run('deep');
const growth = (peak: number | null) =>
  peak !== null && empty.peak !== null ? peak - empty.peak : '?';
console.log(
  `Web process peak memory: empty page ${empty.peak} MB; with the 100,000-deep reply (${Math.round(200_005 / 1024)} KB) shown whole ${deep.peak} MB, growth ${growth(deep.peak)} MB; its JSON.parse alone (the floor) ${parsed.peak} MB, growth ${growth(parsed.peak)} MB`,
);
