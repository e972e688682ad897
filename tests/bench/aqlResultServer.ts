// The test server of the AQL result bench, in a process of its own so that answering a large
// query never holds up the bench's own clock and WebDriver calls. Seeds the EHRs, prints
// {"url", "seedMs"} as one line, then reads "small" or "large" lines (whether `fetch` counts)
// and answers each with "ok". Ends when its input ends.
import { createInterface } from 'node:readline';
import { startCdrServer } from '../cdr/server.ts';

const count = Number(process.argv[2] ?? 100_000);
const server = await startCdrServer({ requireAuth: false, seed: false });
const seeding = performance.now();
for (let i = 0; i < count; i++) {
  server.store.createEhr({ ehrId: `${String(i).padStart(8, '0')}-0000-4000-8000-000000000000` });
}
console.log(JSON.stringify({ url: server.url, seedMs: Math.round(performance.now() - seeding) }));

const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  server.setBehaviour(line.trim() === 'large' ? { ignoreFetch: true } : {});
  console.log('ok');
}
await server.stop();
