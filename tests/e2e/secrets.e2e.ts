// A Secret Service that takes its name on the session bus and never answers: the window keeps
// answering while the keyring waits, and the request that needs the password says why it was
// not sent. Run: node --import tsx --test tests/e2e/secrets.e2e.ts (after building;
// VINTREL_BINARY picks the program, VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe, it } from 'node:test';
import { startCdrServer, type CdrServer } from '../cdr/server.ts';
import { FlowsPage } from './flowsPage.ts';
import {
  launchVintrel,
  makeDataDir,
  stop,
  VINTREL_BINARY,
  type VintrelSession,
} from './launch.ts';

const SILENT_SERVICE = join(
  dirname(VINTREL_BINARY),
  'tests/unit/lib/vintrel_silent_secret_service',
);
const CONNECTIONS_KEY = 'mostrand-gui:cdr-connections';
const WAIT_REASON =
  'Failed to unprotect secret: no key store is available: ' +
  'the Secret Service did not answer within 2000 ms';

// A session bus of the test's own that starts no services: nothing else answers for the name.
const BUS_CONFIG = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

/** Starts the child and resolves with the first line it prints; bounded by timeoutMs. */
function firstLine(child: ChildProcess, timeoutMs: number): Promise<string> {
  return new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`no output within ${timeoutMs} ms`)), timeoutMs);
    const lines = createInterface({ input: child.stdout! });
    lines.once('line', (line) => {
      clearTimeout(timer);
      lines.close();
      done(line);
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`exited with ${code} before printing`));
    });
  });
}

// Every 20 ms the page sends a command through the host's window thread and times the round
// trip, and times its own timer: the worst of each since the probe started.
const START_PROBE = `
  const probe = { worstCommand: 0, worstTimer: 0, startedAt: performance.now(), stop: false };
  window.__probe = probe;
  (async () => {
    while (!probe.stop) {
      const sent = performance.now();
      await window.webkit.messageHandlers.vintrel.postMessage({ cmd: 'greet', args: { name: 'probe' } });
      probe.worstCommand = Math.max(probe.worstCommand, performance.now() - sent);
      const set = performance.now();
      await new Promise((wake) => setTimeout(wake, 20));
      probe.worstTimer = Math.max(probe.worstTimer, performance.now() - set - 20);
    }
  })();`;

describe('a Secret Service that never answers', () => {
  let bus: ChildProcess | undefined;
  let service: ChildProcess | undefined;
  let server: CdrServer | undefined;
  let session: VintrelSession | undefined;
  let page: FlowsPage;
  let dataDir = '';
  let keyPath = '';

  before(
    async () => {
      dataDir = makeDataDir();
      const busConfig = join(dataDir, 'bus.conf');
      writeFileSync(busConfig, BUS_CONFIG);
      bus = spawn('dbus-daemon', [`--config-file=${busConfig}`, '--nofork', '--print-address'], {
        stdio: ['ignore', 'pipe', 'ignore'],
        detached: true,
      });
      const address = await firstLine(bus, 10_000);
      service = spawn(SILENT_SERVICE, [], {
        env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
        stdio: ['pipe', 'pipe', 'inherit'],
        detached: true,
      });
      assert.equal(await firstLine(service, 10_000), 'ready');
      server = await startCdrServer();

      // No key file to fall back on either: a folder stands where it would be.
      keyPath = join(dataDir, 'data', 'vintrel', 'secret.key');
      mkdirSync(keyPath, { recursive: true, mode: 0o700 });
      session = await launchVintrel({ dataDir, env: { DBUS_SESSION_BUS_ADDRESS: address } });
      page = new FlowsPage(session);
      await page.waitForText('Dashboard', 30_000);
      // A connection whose password was sealed while the keyring answered.
      await session.executeScript('localStorage.setItem(arguments[0], arguments[1]);', [
        CONNECTIONS_KEY,
        JSON.stringify({
          connections: [
            {
              id: 'cdr',
              name: 'Local test CDR',
              cdrUrl: server.url,
              authType: 'basic',
              username: server.username,
              protectedPassword: 'sealed-while-the-keyring-answered',
            },
          ],
          activeId: 'cdr',
        }),
      ]);
      await session.reload();
      await page.waitForText('Dashboard', 30_000);
    },
    { timeout: 90_000 },
  );

  after(
    async () => {
      await session?.close();
      await server?.stop();
      service?.stdin?.end();
      await stop(service);
      await stop(bus);
      if (dataDir) rmSync(dataDir, { recursive: true, force: true });
    },
    { timeout: 30_000 },
  );

  it(
    'keeps the window answering while the password waits, then the request shows why it was not sent',
    { timeout: 90_000 },
    async () => {
      assert.ok(session && server);
      await page.open('EHR', 'Get EHR by id');
      await page.type('EHR Id', '7d44b88c-4199-4bad-97dc-d78268e01398');
      await session.executeScript(START_PROBE);
      const submitted = await session.executeScript<number>('return performance.now();');
      await page.clickButton('Submit');
      await page.waitUntil(
        'return document.querySelector("form p.text-red-600")?.textContent.includes(arguments[0])',
        ['did not answer'],
        30_000,
      );
      const probe = await session.executeScript<{
        worstCommand: number;
        worstTimer: number;
        shownAfter: number;
      }>(
        `const probe = window.__probe;
         probe.stop = true;
         return { worstCommand: probe.worstCommand, worstTimer: probe.worstTimer,
                  shownAfter: performance.now() - arguments[0] };`,
        [submitted],
      );
      // The keyring waited its full bound while the probe ran.
      assert.ok(probe.shownAfter >= 2000, `the failure came after ${probe.shownAfter} ms`);
      assert.ok(
        probe.worstCommand < 100,
        `a command through the window took ${probe.worstCommand} ms while the keyring waited`,
      );
      assert.ok(probe.worstTimer < 100, `a page timer was ${probe.worstTimer} ms late`);

      assert.equal(
        await page.errorLine(),
        `The password of the active connection could not be opened: ${WAIT_REASON}; ` +
          `the key file ${keyPath} is not a file of this user. Enter it again in Settings.`,
      );
      // Nothing went out without the password.
      assert.deepEqual(server.requests, []);
      if (process.env.VINTREL_SHOTS_DIR)
        await session.screenshot(`${process.env.VINTREL_SHOTS_DIR}/secrets-silent-keyring.png`);
    },
  );
});
