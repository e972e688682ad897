// One program per profile: a second start on the same data folder shows the running window and
// ends; a program that was killed leaves nothing in the way of the next; a lock file that cannot
// be one ends the start.
// Run: node --import tsx --test tests/e2e/profile.e2e.ts (after building; VINTREL_BINARY picks the program).
import assert from 'node:assert/strict';
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { sleep } from '../tools/processes.ts';
import {
  launchVintrel,
  makeDataDir,
  programEnv,
  programWindows,
  startXvfb,
  stop,
  VINTREL_BINARY,
  type VintrelSession,
  PAGE_READY,
} from './launch.ts';

interface Ended {
  code: number | null;
  signal: NodeJS.Signals | null;
  stderr: string;
}

/** Starts the program itself (no WebDriver) on the folders of dataDir and the display. */
function startDirectly(
  dataDir: string,
  display: string,
  extra: Record<string, string> = {},
): { child: ChildProcess; ended: Promise<Ended> } {
  const child = spawn(VINTREL_BINARY, [], {
    env: programEnv(dataDir, display, extra),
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

/** How the start ended, or "still running" when it has not ended within 10 s. */
async function endOf(start: { ended: Promise<Ended> }): Promise<Ended | 'still running'> {
  return Promise.race([start.ended, sleep(10_000).then(() => 'still running' as const)]);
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

  // A startup id longer than the running program takes is left out, and the window shown.
  for (const [what, startupId] of [
    ['without a startup id', undefined],
    ['with a startup id of 640 characters', 'i'.repeat(640)],
  ] as const) {
    it(`${what}, brings the running window to the front and ends with status 0, opening none`, async () => {
      const [window] = await programWindows(app);
      assert.ok(window, 'the first program shows its window');
      // Focus somewhere else first: the root window.
      const root = /Window id: (0x[0-9a-f]+)/.exec(await app.x11('xwininfo', ['-root']))?.[1];
      assert.ok(root, 'the root window has an id');
      await app.x11('xdotool', ['windowfocus', '--sync', root]);

      const second = startDirectly(
        app.dataDir,
        app.display,
        startupId === undefined ? {} : { DESKTOP_STARTUP_ID: startupId },
      );
      started.push(second.child);
      const outcome = await endOf(second);
      assert.notEqual(outcome, 'still running', 'the second start ends within 10 s');
      const { code, signal, stderr } = outcome as Ended;
      assert.deepEqual({ code, signal }, { code: 0, signal: null }, stderr);

      assert.deepEqual(await programWindows(app), [window], 'the first window, and no other');
      assert.equal(await app.title(), 'Vintrel', 'the first program goes on');
      const focused = (await app.x11('xdotool', ['getwindowfocus'])).trim();
      assert.equal(Number(focused), Number(window), 'the first window has the focus again');
    });
  }

  it('runs on the profile once the program on it was killed', async () => {
    const [window] = await programWindows(app);
    assert.ok(window, 'the first program shows its window');
    const firstPid = Number((await app.x11('xdotool', ['getwindowpid', window])).trim());
    process.kill(firstPid, 'SIGKILL');

    const next = startDirectly(app.dataDir, app.display);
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

describe('a start on a profile whose lock file cannot be one', () => {
  let xvfb: ChildProcess | undefined;
  let dataDir = '';
  let start: ReturnType<typeof startDirectly> | undefined;
  after(async () => {
    await stop(start?.child);
    await stop(xvfb);
    if (dataDir) rmSync(dataDir, { recursive: true, force: true });
  });

  it('ends with status 101 and a line that names the file', async () => {
    const screen = await startXvfb(30_000);
    xvfb = screen.process;
    dataDir = makeDataDir();
    const lock = join(dataDir, 'data', 'vintrel', 'profile.lock');
    mkdirSync(lock, { recursive: true });

    start = startDirectly(dataDir, screen.display);
    const outcome = await endOf(start);
    assert.notEqual(outcome, 'still running', 'the start ends within 10 s');
    const { code, signal, stderr } = outcome as Ended;
    assert.deepEqual({ code, signal }, { code: 101, signal: null }, stderr);
    assert.ok(stderr.includes(`cannot use ${lock} as the profile's lock: it is a folder`), stderr);
  });
});
