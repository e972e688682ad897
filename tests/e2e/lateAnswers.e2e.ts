// Commands answered long after their message: the program stays up, and every answer settles the
// call that asked for it, also across a reload of the page.
// Run: node --import tsx --test tests/e2e/lateAnswers.e2e.ts (VINTREL_LATE_ROUNDS sets the rounds).
import assert from 'node:assert/strict';
import { createServer, type Server } from 'node:http';
import { after, before, describe, it } from 'node:test';

import { launchVintrel, programRuns, type VintrelSession, PAGE_READY } from './launch.ts';
import { sleep } from '../tools/processes.ts';

// The engine lets go of the script context of a message 10 s after its last use; these answers
// come after that.
const LATE_MS = 12_000;
const CALLS_PER_ROUND = 5;
const ROUNDS = Number(process.env.VINTREL_LATE_ROUNDS ?? '6');

/** Answers /late/<n> after `?ms=` milliseconds with {"n": n}. */
function lateServer(): Promise<{ url: string; server: Server }> {
  const server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://localhost');
    const n = Number(url.pathname.split('/').pop());
    setTimeout(
      () => {
        response.writeHead(200, { 'content-type': 'application/json' });
        response.end(JSON.stringify({ n }));
      },
      Number(url.searchParams.get('ms') ?? '0'),
    );
  });
  return new Promise((done) =>
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      done({ url: `http://127.0.0.1:${port}`, server });
    }),
  );
}

/** Starts one api_request per url through the page's channel; outcomes land in window[slot]. */
function startCalls(app: VintrelSession, slot: string, urls: string[]) {
  return app.executeScript(
    `const [slot, urls] = arguments;
     window[slot] = urls.map(() => null);
     urls.forEach((url, i) => {
       window.webkit.messageHandlers.vintrel
         .postMessage({ cmd: 'api_request', args: { request: { method: 'GET', url, headers: {} } } })
         .then((reply) => { window[slot][i] = reply; },
               (error) => { window[slot][i] = { ok: false, error: 'rejected: ' + error }; });
     });`,
    [slot, urls],
  );
}

interface Reply {
  ok: boolean;
  value?: { status: number; body: string };
  error?: string;
}

/**
 * The replies of a slot once all have come. It looks only after `quietMs`: a script run through
 * WebDriver counts as a use of the engine's context, and polling all along would keep it alive.
 */
async function settled(app: VintrelSession, slot: string, quietMs: number) {
  await sleep(quietMs);
  return app.waitFor<Reply[]>(
    `const replies = window[arguments[0]];
     return replies && replies.every((r) => r !== null) ? replies : null;`,
    20_000,
    [slot],
  );
}

describe('commands answered long after their message', () => {
  let app: VintrelSession;
  let server: Server;
  let base: string;

  before(async () => {
    ({ url: base, server } = await lateServer());
    app = await launchVintrel({ timeoutMs: 60_000 });
    await app.waitFor(PAGE_READY, 20_000);
  });

  after(async () => {
    await app?.close();
    server?.close();
  });

  it('keep the program up, round after round, each answer reaching its own call', async () => {
    for (let round = 0; round < ROUNDS; round++) {
      const numbers = Array.from({ length: CALLS_PER_ROUND }, (_, i) => round * 100 + i);
      const slot = `__late${round}`;
      const replies = await startCalls(
        app,
        slot,
        numbers.map((n) => `${base}/late/${n}?ms=${LATE_MS}`),
      )
        .then(() => settled(app, slot, LATE_MS + 500))
        .catch((error: unknown) => {
          assert.ok(programRuns(app), `the program ended in round ${round + 1}`);
          throw error;
        });
      assert.deepEqual(
        replies.map((r) => (r.ok ? JSON.parse(r.value?.body ?? '') : r.error)),
        numbers.map((n) => ({ n })),
        `round ${round + 1}`,
      );
      assert.ok(programRuns(app), `the program runs after round ${round + 1}`);
    }
    const greeting = await app.invoke('greet', { name: 'Ann' });
    assert.match(String(greeting.value), /^Hello, Ann!/);
  });

  it('settles no call of a reloaded page with an answer meant for the page before', async () => {
    await startCalls(app, '__before', [`${base}/late/1?ms=3000`]);
    await app.reload();
    await app.waitFor(PAGE_READY, 20_000);
    // The reloaded page's first call has the same place in its own count as the one before.
    await startCalls(app, '__after', [`${base}/late/2?ms=6000`]);
    const [reply] = await settled(app, '__after', 6000);
    assert.equal(reply?.ok, true);
    assert.deepEqual(JSON.parse(reply?.value?.body ?? ''), { n: 2 });
  });
});
