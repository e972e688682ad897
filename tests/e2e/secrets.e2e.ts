// A Secret Service that takes its name on the session bus and never answers: the window keeps
// answering while the keyring waits, and the request that needs the password says why it was
// not sent. Run: node --import tsx --test tests/e2e/secrets.e2e.ts (after building;
// VINTREL_BINARY picks the program, VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { startCdrServer, type CdrServer } from '../cdr/server.ts';
import { FlowsPage } from './flowsPage.ts';
import { launchVintrel, makeDataDir, type VintrelSession } from './launch.ts';
import {
  CONNECTIONS_KEY,
  sealedConnectionRecord,
  startSilentKeyring,
  START_PROBE,
  STOP_PROBE,
  type ProbeFigures,
  type SilentKeyring,
} from './silentKeyring.ts';

const WAIT_REASON =
  'Failed to unprotect secret: no key store is available: ' +
  'the Secret Service did not answer within 2000 ms';
// A window held by the keyring shows as waits of its whole 2 s bound; the 100 ms figure is
// tests/bench/silentKeyring.ts's to print. This bound leaves room for a busy test machine.
const HELD_BOUND_MS = 1_000;

describe('a Secret Service that never answers', () => {
  let keyring: SilentKeyring | undefined;
  let server: CdrServer | undefined;
  let session: VintrelSession | undefined;
  let page: FlowsPage;
  let dataDir = '';

  before(
    async () => {
      dataDir = makeDataDir();
      keyring = await startSilentKeyring(dataDir);
      server = await startCdrServer();
      session = await launchVintrel({
        dataDir,
        env: { DBUS_SESSION_BUS_ADDRESS: keyring.address },
      });
      page = new FlowsPage(session);
      await page.waitForText('Dashboard', 30_000);
      await session.executeScript('localStorage.setItem(arguments[0], arguments[1]);', [
        CONNECTIONS_KEY,
        sealedConnectionRecord(server.url, server.username),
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
      await keyring?.stop();
      if (dataDir) rmSync(dataDir, { recursive: true, force: true });
    },
    { timeout: 30_000 },
  );

  it(
    'keeps the window answering while the password waits, then the request shows why it was not sent',
    { timeout: 90_000 },
    async (t) => {
      assert.ok(session && server && keyring);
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
      const shownAfter = await session.executeScript<number>(
        'return performance.now() - arguments[0];',
        [submitted],
      );
      const probe = await session.executeScript<ProbeFigures>(STOP_PROBE);
      const worstCommand = Math.max(...probe.commands);
      const worstTimer = Math.max(...probe.timers);
      t.diagnostic(
        `failure shown after ${Math.round(shownAfter)} ms; worst command round trip ` +
          `${worstCommand.toFixed(1)} ms, worst timer delay ${worstTimer.toFixed(1)} ms`,
      );
      // The keyring waited its full bound while the probe ran.
      assert.ok(shownAfter >= 2000, `the failure came after ${shownAfter} ms`);
      assert.ok(
        worstCommand < HELD_BOUND_MS,
        `a command through the window took ${worstCommand} ms while the keyring waited`,
      );
      assert.ok(worstTimer < HELD_BOUND_MS, `a page timer was ${worstTimer} ms late`);

      assert.equal(
        await page.errorLine(),
        `The password of the active connection could not be opened: ${WAIT_REASON}; ` +
          `the key file ${keyring.keyPath} is not a file of this user. Enter it again in Settings.`,
      );
      // Nothing went out without the password.
      assert.deepEqual(server.requests, []);
      if (process.env.VINTREL_SHOTS_DIR)
        await session.screenshot(`${process.env.VINTREL_SHOTS_DIR}/secrets-silent-keyring.png`);
    },
  );
});
