// Runs the code viewer and data table benchmark page in WebKitGTK's MiniBrowser and prints the
// figures. Usage: xvfb-run -a npx tsx tests/bench/viewersInWebKit.ts [--steps]
// PLAIN_ROWS sets the size of the plain HTML table compared against (default 100000).
import { resolve } from 'node:path';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { runInWebKit } from './runInWebKit';

interface Figures {
  viewer?: Record<string, unknown>;
  table?: Record<string, unknown> & { firstScreenMs: number };
  plain?: Record<string, unknown> & { firstScreenMs: number };
  viewerSteps?: Record<string, number>;
  tableSteps?: Record<string, number>;
}

const RUN_BOUND_MS = 40 * 60_000;
const steps = process.argv.includes('--steps');
const plainRows = Number(process.env.PLAIN_ROWS ?? 100_000);

const settings = {
  name: 'bench-settings',
  config: () => ({
    define: { __BENCH_STEPS__: JSON.stringify(steps), __PLAIN_ROWS__: JSON.stringify(plainRows) },
  }),
};

const figures = await runInWebKit<Figures>({
  root: resolve(import.meta.dirname, 'viewers'),
  plugins: [react(), tailwindcss(), settings],
  timeoutMs: RUN_BOUND_MS,
  // Laying out the plain table keeps the page's thread, and so each poll, busy for minutes.
  pollTimeoutMs: RUN_BOUND_MS,
  // The program turns the web view's hardware acceleration off; MiniBrowser is run the same way.
  env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
});
if (steps) {
  console.log('Viewer steps (ms):', figures.viewerSteps);
  console.log('Table steps (ms):', figures.tableSteps);
} else {
  console.log('Code viewer, 100,000-line JSON:', figures.viewer);
  console.log('Data table, 100,000 rows x 8 columns:', figures.table);
  console.log(`Plain HTML table, ${plainRows} rows x 8 columns:`, figures.plain);
  if (figures.table && figures.plain) {
    const ratio = figures.plain.firstScreenMs / figures.table.firstScreenMs;
    console.log(`First screen, plain table / data table: ${ratio.toFixed(1)}x`);
  }
}
