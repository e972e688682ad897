// The page frame, Settings and Request History in the real program, against the local CDR.
// Run: node --import tsx --test tests/e2e/frame.e2e.ts (after building; VINTREL_BINARY picks the program).
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { WATCHDOG_INTERVAL_MS } from '../../page/frame/useSleepWakeReload.ts';
import { startCdrServer, type CdrServer } from '../cdr/server.ts';
import { sleep } from '../tools/processes.ts';
import { PAGE_READY, launchVintrel, makeDataDir, type VintrelSession } from './launch.ts';
import { storedFilesHolding } from './storedFiles.ts';

const SHOTS_DIR = process.env.VINTREL_SHOTS_DIR ?? join(tmpdir(), 'vintrel-frame-shots');
const CONNECTION_NAME = 'Local CDR';
const TEMPLATES_PATH = '/mostrand/rest/openehr/v1/definition/template/adl1.4';

let server: CdrServer;
let dataDir: string;

before(async () => {
  server = await startCdrServer();
  dataDir = makeDataDir();
  mkdirSync(SHOTS_DIR, { recursive: true });
});

after(async () => {
  await server?.stop();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

/** Marks the first element matching css whose trimmed text is `text`, and returns it. */
async function byText(s: VintrelSession, css: string, text: string): Promise<string> {
  await s.waitFor(
    `const hit = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]);
     document.querySelectorAll('[data-e2e]').forEach((e) => e.removeAttribute('data-e2e'));
     if (hit) hit.setAttribute('data-e2e', 'hit');
     return !!hit;`,
    10_000,
    [css, text],
  );
  return s.findElement('[data-e2e="hit"]');
}

const clickText = async (s: VintrelSession, css: string, text: string) =>
  s.click(await byText(s, css, text));
const clickCss = async (s: VintrelSession, css: string) => {
  await s.waitFor('return !!document.querySelector(arguments[0])', 10_000, [css]);
  await s.click(await s.findElement(css));
};

/** The input inside the label whose caption is `caption`. */
async function field(s: VintrelSession, caption: string): Promise<string> {
  await byText(s, 'label > span:first-child', caption);
  return s.findElement('[data-e2e="hit"] + span input');
}

const pageText = (s: VintrelSession) => s.executeScript<string>('return document.body.innerText');
const title = (s: VintrelSession) =>
  s.executeScript<string>('return document.querySelector("h1")?.textContent ?? ""');
const waitForText = (s: VintrelSession, text: string) =>
  s.waitFor('return document.body.innerText.includes(arguments[0])', 10_000, [text]);
const isDark = (s: VintrelSession) =>
  s.executeScript<boolean>('return document.documentElement.classList.contains("dark")');

async function shot(s: VintrelSession, name: string) {
  // Lets colour transitions (0.15 s) settle before the capture.
  await new Promise((done) => setTimeout(done, 800));
  await s.screenshot(join(SHOTS_DIR, `${name}.png`));
}

/** Grows the program's window to the whole screen (there is no window manager under Xvfb). */
async function maximise(s: VintrelSession) {
  const ids = (await s.x11('xdotool', ['search', '--name', 'Vintrel'])).trim().split('\n');
  for (const id of ids) await s.x11('xdotool', ['windowsize', id, '100%', '100%']);
  await s.waitFor('return window.innerWidth > 1000');
}

/**
 * Waits until what the page stored so far has reached the disk: the web view writes local
 * storage in batches, in order, and close() ends the program without waiting for them.
 */
async function waitForStorageOnDisk(s: VintrelSession) {
  const marker = `flush-marker-${Date.now()}`;
  await s.executeScript('localStorage.setItem("e2e-flush-marker", arguments[0])', [marker]);
  const until = Date.now() + 15_000;
  while (storedFilesHolding(dataDir, marker).length === 0) {
    assert.ok(Date.now() < until, 'local storage did not reach the disk within 15 s');
    await new Promise((done) => setTimeout(done, 200));
  }
}

test('frame, settings and history in the running program', { timeout: 240_000 }, async () => {
  const first = await launchVintrel({ dataDir });
  try {
    await first.waitFor('return !!document.querySelector("aside")', 20_000);
    assert.equal(await title(first), 'Dashboard');
    await shot(first, 'dashboard-light-1000x600');

    // A connection made in Settings shows in the footer at once.
    await clickText(first, 'aside button', 'Settings');
    await clickText(first, 'button', 'Add connection');
    const name = await field(first, 'Name');
    await first.clear(name);
    await first.sendKeys(name, CONNECTION_NAME);
    await first.sendKeys(await field(first, 'CDR URL'), server.url);
    await first.sendKeys(await field(first, 'Username'), server.username);
    await first.sendKeys(await field(first, 'Password'), server.password);
    await clickText(first, 'button', 'Save Connection');
    await waitForText(first, 'Saved');
    await first.waitFor(
      'return document.querySelector("footer").innerText.includes(arguments[0])',
      10_000,
      [CONNECTION_NAME],
    );
    await shot(first, 'settings-light-1000x600');

    // Sidebar and Back.
    await clickText(first, 'aside button', 'EHR');
    await clickText(first, 'aside button span', 'Get EHR by id');
    assert.equal(await title(first), 'Get EHR by id');
    await clickCss(first, 'button[aria-label="Go back"]');
    assert.equal(await title(first), 'Settings');

    // Dark mode and admin mode.
    await clickCss(first, 'button[role="switch"][aria-label="Dark Mode"]');
    assert.equal(await isDark(first), true);
    assert.doesNotMatch(await pageText(first), /Delete EHR by id/);
    await clickCss(first, 'button[role="switch"][aria-label="Admin Mode"]');
    await waitForText(first, 'Delete EHR by id');
    await shot(first, 'settings-dark-1000x600');

    // About.
    await clickText(first, 'aside button', 'About');
    await first.waitFor('return !!document.querySelector("[role=dialog]")');
    await shot(first, 'about-dark-1000x600');
    assert.equal(
      await first.executeScript<string>(
        'return document.querySelector(\'[role="dialog"] button[aria-label="Close"]\').innerText.trim()',
      ),
      '',
    );
    await clickCss(first, '[role="dialog"] button[aria-label="Close"]');
    await first.waitFor('return !document.querySelector("[role=dialog]")');
    assert.match(await pageText(first), /Version : \d+\.\d+\.\d+/);

    // The document's icon: the program's logo, served with the page.
    const icon = await first.executeScript<number>(
      `const link = document.querySelector('link[rel="icon"][type="image/png"]');
       const image = new Image();
       image.src = link.href;
       return image.decode().then(() => image.naturalWidth);`,
    );
    assert.equal(icon, 512);

    // A stored entry of this server, replayed with the connection's credentials.
    const url = server.url.replace(/\/+$/, '') + TEMPLATES_PATH;
    await first.executeScript(
      `localStorage.setItem('mostrand-gui:request-history', JSON.stringify([{
         method: 'GET', url: arguments[0],
         headers: { Accept: 'application/json', Authorization: 'Basic <redacted>' },
         requestedAt: '2026-01-01T10:00:00.000Z', durationMs: 5, status: 200, id: 'seeded' }]));`,
      [url],
    );
    server.clearRequests();
    await clickText(first, 'aside button', 'Request History');
    await waitForText(first, '1 request');
    await clickText(first, 'button', 'Replay');
    await waitForText(first, '2 requests');
    const replayed = server.requests.at(-1);
    assert.ok(replayed, 'the server received the replay');
    assert.equal(replayed.path, TEMPLATES_PATH);
    const expected = `Basic ${Buffer.from(`${server.username}:${server.password}`, 'latin1').toString('base64')}`;
    assert.equal(server.header(replayed, 'authorization'), expected);
    const newest = await first.executeScript<{ headers: Record<string, string>; status: number }>(
      'return JSON.parse(localStorage.getItem("mostrand-gui:request-history"))[0]',
    );
    assert.equal(newest.status, 200);
    assert.equal(newest.headers.Authorization, 'Basic <redacted>');
    await shot(first, 'history-dark-1000x600');
    await clickCss(first, 'button[role="switch"][aria-label="Dark Mode"]');
    await shot(first, 'history-light-1000x600');
    await clickCss(first, 'button[role="switch"][aria-label="Dark Mode"]');
    await waitForStorageOnDisk(first);
  } finally {
    await first.close();
  }

  // Nothing the web view stored holds the password or the encoded credentials in clear.
  assert.notDeepEqual(
    storedFilesHolding(dataDir, CONNECTION_NAME),
    [],
    'the connection was stored',
  );
  assert.deepEqual(storedFilesHolding(dataDir, server.password), []);
  assert.deepEqual(
    storedFilesHolding(
      dataDir,
      Buffer.from(`${server.username}:${server.password}`).toString('base64'),
    ),
    [],
  );

  // After a restart the connection, the dark theme and the footer are back; admin mode is not.
  const second = await launchVintrel({ dataDir });
  try {
    await second.waitFor('return !!document.querySelector("aside")', 20_000);
    await second.waitFor(
      'return document.querySelector("footer").innerText.includes(arguments[0])',
      10_000,
      [CONNECTION_NAME],
    );
    assert.equal(await isDark(second), true);
    assert.doesNotMatch(await pageText(second), /Delete EHR by id/);
    await clickText(second, 'aside button', 'Settings');
    await waitForText(second, server.url);
    assert.equal(await second.attribute(await field(second, 'Password'), 'value'), server.password);

    await maximise(second);
    await shot(second, 'settings-dark-maximised');
    await clickText(second, 'aside button', 'Request History');
    await shot(second, 'history-dark-maximised');
    await clickCss(second, 'button[role="switch"][aria-label="Dark Mode"]');
    await shot(second, 'history-light-maximised');
    await clickText(second, 'aside button', 'Dashboard');
    await shot(second, 'dashboard-light-maximised');
  } finally {
    await second.close();
  }
});

// Work that keeps the page's thread, as an editor taking a 19 MB file does, starts from a page
// timer so that the WebDriver call returns before the thread is taken.
const HOLD_MS = 25_000;
const HOLD_THREAD = `
  const [holdMs, watchdogMs] = arguments;
  setTimeout(() => {
    const wall = Date.now();
    const monotonic = performance.now();
    while (performance.now() - monotonic < holdMs && Date.now() - wall < holdMs) {}
    window.e2eHeld = { wall: Date.now() - wall, monotonic: performance.now() - monotonic };
    // Runs after the watchdog's first tick once the thread is free.
    setTimeout(() => (window.e2eWatchedAfterHold = true), watchdogMs + 1000);
  }, 100);`;
// What a reload would lose: a marker on the window, the view, a typed field and Admin Mode.
const WHAT_THE_USER_HAS = `
  const caption = [...document.querySelectorAll('label > span:first-child')]
    .find((e) => e.textContent.trim() === arguments[0]);
  return {
    marker: window.e2eMarker ?? null,
    view: document.querySelector('h1')?.textContent ?? '',
    typed: caption?.nextElementSibling?.querySelector('input')?.value ?? null,
    admin: document.body.innerText.includes('Delete EHR by id'),
  };`;

test(
  'a page whose thread was held 25 s is kept; after a sleep it reloads',
  { timeout: 120_000 },
  async (t) => {
    const s = await launchVintrel();
    try {
      await s.waitFor(PAGE_READY, 20_000);
      await clickText(s, 'aside button', 'EHR');
      await clickText(s, 'aside button span', 'Get EHR by id');
      await clickCss(s, 'button[role="switch"][aria-label="Admin Mode"]');
      await waitForText(s, 'Delete EHR by id');
      await s.sendKeys(await field(s, 'EHR Id'), 'typed before the hold');
      await s.executeScript('window.e2eMarker = "set before the hold"');
      const before = await s.executeScript(WHAT_THE_USER_HAS, ['EHR Id']);

      await s.executeScript(HOLD_THREAD, [HOLD_MS, WATCHDOG_INTERVAL_MS]);
      // Nothing is asked of the page while it is held: each WebDriver call would wait for it.
      await sleep(HOLD_MS);
      await s.waitFor(
        'return window.e2eWatchedAfterHold === true || window.e2eMarker === undefined',
        WATCHDOG_INTERVAL_MS + 20_000,
      );
      const held = await s.executeScript('return window.e2eHeld ?? null');
      t.diagnostic(`clocks over the hold (ms): ${JSON.stringify(held)}`);

      assert.deepEqual(await s.executeScript(WHAT_THE_USER_HAS, ['EHR Id']), before);
      assert.deepEqual(before, {
        marker: 'set before the hold',
        view: 'Get EHR by id',
        typed: 'typed before the hold',
        admin: true,
      });

      // The wall clock a minute beyond the monotonic one, as the page finds them after the
      // computer slept: the next tick reloads, to the Dashboard with Admin Mode off.
      await s.executeScript('const wall = Date.now; Date.now = () => wall() + 60_000;');
      await s.waitFor('return window.e2eMarker === undefined', WATCHDOG_INTERVAL_MS + 10_000);
      await s.waitFor(PAGE_READY, 20_000);
      assert.deepEqual(await s.executeScript(WHAT_THE_USER_HAS, ['EHR Id']), {
        marker: null,
        view: 'Dashboard',
        typed: null,
        admin: false,
      });
    } finally {
      await s.close();
    }
  },
);
