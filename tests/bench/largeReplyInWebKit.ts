// First screen of large JSON replies beside the engine's own JSON.parse, a click's longest wait
// and the web process's peak memory, in WebKitGTK's MiniBrowser: the page-only part, from a
// string built inside the bench page (host and channel left out; the whole road is replyRoad.ts).
// Run: xvfb-run -a npx tsx tests/bench/largeReplyInWebKit.ts [sizes in MB, default 1,5,20] [stall size, default 60]
import { loadavg } from 'node:os';
import { resolve } from 'node:path';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { printLargeReply, type LargeReplyFigures } from './largeReplyFigures';
import { runInWebKit } from './runInWebKit';
import { webProcessPeakMB } from './webProcessMemory';

const sizes = (process.argv[2] ?? '1,5,20').split(',').map(Number);
const stallSize = Number(process.argv[3] ?? 60);
const load = () =>
  loadavg()
    .map((n) => n.toFixed(1))
    .join(' ');

const settings = {
  name: 'bench-settings',
  config: () => ({
    define: {
      __REPLY_SIZES_MB__: JSON.stringify(sizes),
      __STALL_SIZE_MB__: JSON.stringify(stallSize),
    },
  }),
};

console.log(`load average at start: ${load()}`);
let peak: number | null = null;
const figures = await runInWebKit<LargeReplyFigures>({
  root: resolve(import.meta.dirname, 'largeReply'),
  plugins: [react(), tailwindcss(), settings],
  timeoutMs: 15 * 60_000,
  pollTimeoutMs: 5 * 60_000,
  env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
  beforeEnd: (group) => {
    peak = webProcessPeakMB(group);
  },
});
printLargeReply(figures, peak);
console.log(`load average at end: ${load()}`);
