// The steps of a 20 MB JSON reply and a 100,000-row filter, the earlier way and the current way.
// Run: npx tsx tests/bench/largeResponse.ts (Node); tests/bench/largeResponseInWebKit.ts for the web view.
import { loadavg } from 'node:os';
import { printLargeResponse, runLargeResponse } from './largeResponseWorkload';

const load = () =>
  loadavg()
    .map((n) => n.toFixed(1))
    .join(' ');

// Figures from a busy machine are not comparable; say how busy it was.
console.log(`load average at start: ${load()}`);
printLargeResponse('node', runLargeResponse());
console.log(`load average at end: ${load()}`);
