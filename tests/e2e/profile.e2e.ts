// One program per profile: a second start on the same data folder shows the running window and
// ends; a program that was killed leaves nothing in the way of the next.
// Run: node --import tsx --test tests/e2e/profile.e2e.ts (after building; VINTREL_BINARY picks the program).
import assert from 'node:assert/strict';
import { spawn, type ChildProcess } from 'node:child_process';
import { after, before, describe, it } from 'node:test';

import { sleep } from '../tools/processes.ts';
import {
  launchVintrel,
  programEnv,
  programWindows,
  stop,
  VINTREL_BINARY,
  type VintrelSession,
} from './launch.ts';

const PAGE_READY =
  'return document.readyState === "complete" && document.getElementById("root").children.length > 0';

interface Ended {
  code: number | null;
  signal: NodeJS.Signals | null;
  stderr: string;
}

/** Starts the program itself (no WebDriver) on the session's folders and display. */
function startDirectly(session: VintrelSession): { child: ChildProcess; ended: Promise<Ended> } {
  const child = spawn(VINTREL_BINARY, [], {
    env: programEnv(session.dataDir, session.display),
    stdio: ['ignore', 'ignore', 'pipe'],
    detached: true,
  });
  let stderr = '';
  child.stderr?.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
  const ended = new Promise<Ended>((done) =>
    child.once('exit', (code, signal) => done({ code, signal, stderr })),
  );
  return { child, ended };
}

describe('a second start on the same profile', () => {
  let app: VintrelSession;
  const started: ChildProcess[] = [];
  before(async () => {
    app = await launchVintrel();
    await app.waitFor(PAGE_READY, 20_000);
  });
  after(async () => {
    for (const child of started) await stop(child);
    await app?.close();
  });

  it('brings the running window to the front and ends with status 0, opening none', async () => {
    const [window] = await programWindows(app);
    assert.ok(window, 'the first program shows its window');
    // Focus somewhere else first: the root window.
    const root = /Window id: (0x[0-9a-f]+)/.exec(await app.x11('xwininfo', ['-root']))?.[1];
    assert.ok(root, 'the root window has an id');
    await app.x11('xdotool', ['windowfocus', '--sync', root]);

    const second = startDirectly(app);
    started.push(second.child);
    const outcome = await Promise.race([second.ended, sleep(10_000).then(() => 'still running')]);
    assert.notEqual(outcome, 'still running', 'the second start ends within 10 s');
    const { code, signal, stderr } = outcome as Ended;
    assert.deepEqual({ code, signal }, { code: 0, signal: null }, stderr);

    assert.deepEqual(await programWindows(app), [window], 'the first window, and no other');
    assert.equal(await app.title(), 'Vintrel', 'the first program goes on');
    const focused = (await app.x11('xdotool', ['getwindowfocus'])).trim();
    assert.equal(Number(focused), Number(window), 'the first window has the focus again');
  });

  it('runs on the profile once the program on it was killed', async () => {
    const [window] = await programWindows(app);
    assert.ok(window, 'the first program shows its window');
    const firstPid = Number((await app.x11('xdotool', ['getwindowpid', window])).trim());
    process.kill(firstPid, 'SIGKILL');

    const next = startDirectly(app);
    started.push(next.child);
    const pid = next.child.pid ?? 0;
    let shown: string[] = [];
    for (let until = Date.now() + 20_000; shown.length === 0 && Date.now() < until;) {
      assert.equal(next.child.exitCode, null, 'the next program runs');
      shown = await programWindows(app, pid);
      if (shown.length === 0) await sleep(200);
    }
    assert.equal(shown.length, 1, 'the next program shows its own window');
    assert.equal(next.child.exitCode, null, 'and keeps running');
  });
});
