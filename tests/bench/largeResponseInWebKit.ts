// The large-reply steps of largeResponse.ts inside WebKitGTK's MiniBrowser.
// Run: xvfb-run -a npx tsx tests/bench/largeResponseInWebKit.ts
import { loadavg } from 'node:os';
import { resolve } from 'node:path';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { printLargeResponse, type LargeResponseFigures } from './largeResponseWorkload';
import { runInWebKit } from './runInWebKit';

const load = () =>
  loadavg()
    .map((n) => n.toFixed(1))
    .join(' ');

console.log(`load average at start: ${load()}`);
const figures = await runInWebKit<LargeResponseFigures>({
  root: resolve(import.meta.dirname, 'largeResponse'),
  plugins: [react(), tailwindcss()],
  timeoutMs: 10 * 60_000,
  pollTimeoutMs: 5 * 60_000,
  env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
});
printLargeResponse('webkit', figures);
console.log(`load average at end: ${load()}`);
