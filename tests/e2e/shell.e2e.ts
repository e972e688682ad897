// The shell end to end: window, embedded page, command channel and its policy.
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import {
  launchVintrel,
  makeDataDir,
  programWindows,
  type VintrelSession,
  PAGE_READY,
} from './launch.ts';

const ARTIFACTS = 'tests/e2e/artifacts';
describe('the window and its page', () => {
  let app: VintrelSession;
  before(async () => {
    app = await launchVintrel();
    await app.waitFor(PAGE_READY, 20_000);
  });
  after(async () => app?.close());

  it('is titled Vintrel, as is its document', async () => {
    assert.equal(await app.title(), 'Vintrel');
    const windows = await app.x11('xdotool', ['search', '--name', '^Vintrel$']);
    assert.ok(windows.trim().length > 0, 'an X window named Vintrel exists');
    assert.deepEqual(await app.invoke('plugin:window|title'), { ok: true, value: 'Vintrel' });
  });

  it('leaves a screenshot of the display for people to look at', async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    await app.screenshot(join(ARTIFACTS, 'shell-window.png'));
  });

  it('keeps the window at least 1000 wide, any height, with the 32-pixel icon', async () => {
    const [id] = await programWindows(app);
    assert.ok(id, 'the program has a window');
    const hints = await app.x11('xprop', ['-id', id, 'WM_NORMAL_HINTS']);
    assert.match(hints, /program specified minimum size: 1000 by 1\b/);
    assert.doesNotMatch(hints, /maximum size/);
    const icon = await app.x11('xprop', ['-id', id, '_NET_WM_ICON']);
    assert.match(icon, /Icon \(32 x 32\)/);
  });

  it('opens at 1000 x 600', async () => {
    assert.deepEqual(await app.invoke('plugin:window|inner_size'), {
      ok: true,
      value: { width: 1000, height: 600 },
    });
  });

  it('loads its module script and style sheet from the embedded assets', async () => {
    const page = await app.executeAsyncScript<{
      script: string;
      style: string;
      rules: number;
      types: string[];
    }>(
      `const done = arguments[0];
       const script = document.querySelector('script[type="module"]').src;
       const style = document.querySelector('link[rel="stylesheet"]').href;
       const rules = [...document.styleSheets].reduce((n, s) => n + s.cssRules.length, 0);
       Promise.all([script, style].map((u) => fetch(u).then((r) => r.status + ' ' + r.headers.get('content-type'))))
         .then((types) => done({ script, style, rules, types }));`,
    );
    assert.match(page.script, /^vintrel:\/\/localhost\/assets\/.+\.js$/);
    assert.match(page.style, /^vintrel:\/\/localhost\/assets\/.+\.css$/);
    assert.ok(page.rules > 0, 'the style sheet applies');
    assert.deepEqual(page.types, ['200 text/javascript', '200 text/css']);
  });

  it('answers 404 for a path that is not embedded, letter case included', async () => {
    const statuses = await app.executeAsyncScript<number[]>(
      `const done = arguments[0];
       Promise.all(['/missing.js', '/INDEX.HTML'].map((u) => fetch(u).then((r) => r.status))).then(done);`,
    );
    assert.deepEqual(statuses, [404, 404]);
  });

  it('answers greet through the command channel', async () => {
    const reply = await app.invoke('greet', { name: 'Ann' });
    assert.equal(reply.ok, true);
    assert.match(String(reply.value), /^Hello, Ann!/);
  });

  it('answers an unknown command name with "not found"', async () => {
    for (const name of ['no_such_command', 'Greet', 'greet ']) {
      assert.deepEqual(await app.invoke(name, { name: 'x' }), {
        ok: false,
        error: `Command ${name} not found`,
      });
    }
  });

  it('refuses platform commands outside the grants', async () => {
    const refused = [
      'plugin:dialog|open',
      'plugin:dialog|message',
      'plugin:clipboard-manager|read_text',
      'plugin:window|set_title',
      'plugin:window|close',
      'plugin:webview|create_webview_window',
    ];
    for (const name of refused) {
      assert.deepEqual(await app.invoke(name, {}), {
        ok: false,
        error: `Command ${name} not allowed by ACL`,
      });
    }
  });

  it('opens no URL outside mailto, tel, http and https', async () => {
    for (const url of ['file:///etc/passwd', 'javascript:alert(1)', 'ftp://example.com/']) {
      assert.deepEqual(await app.invoke('plugin:opener|open_url', { url }), {
        ok: false,
        error: `Not allowed to open url ${url}`,
      });
    }
  });

  it('never replaces its page with a local file', async () => {
    // From the page, and from outside as a dropped file arrives.
    await app.executeScript('location.href = "file:///etc/hosts"');
    await app.navigate('file:///etc/hosts').catch(() => undefined);
    await new Promise((done) => setTimeout(done, 500));
    assert.equal(await app.url(), 'vintrel://localhost/index.html');
    assert.equal(await app.title(), 'Vintrel');
  });

  it('writes text to the system clipboard', async () => {
    const text = 'Vintrel clipboard ✓ 1';
    assert.deepEqual(await app.invoke('plugin:clipboard-manager|write_text', { text }), {
      ok: true,
      value: null,
    });
    assert.equal(await app.x11('xclip', ['-o', '-selection', 'clipboard']), text);
  });

  it('draws every sidebar badge inside its block, light and dark', async () => {
    const flip = (label: string) =>
      app.executeScript(
        'document.querySelector(`button[role="switch"][aria-label="${arguments[0]}"]`).click()',
        [label],
      );
    // Admin mode shows "DELETE"; every group open shows every badge.
    await flip('Admin Mode');
    await app.executeScript(
      'for (const b of document.querySelectorAll("aside nav button[aria-expanded=false]")) b.click()',
    );
    try {
      for (const theme of ['light', 'dark']) {
        const overflowing = await app.waitFor<string[]>(
          `const badges = [...document.querySelectorAll('aside span.w-11')];
           if (!badges.some((b) => b.textContent === 'DELETE')) return null;
           return [badges.filter((b) => b.scrollWidth > b.clientWidth).map((b) => b.textContent)];`,
        );
        assert.deepEqual(overflowing, [[]], theme);
        await flip('Dark Mode');
      }
    } finally {
      await flip('Admin Mode');
    }
  });
});

describe('local storage', () => {
  const dataDir = makeDataDir();
  after(() => rmSync(dataDir, { recursive: true, force: true }));

  it('survives closing and starting the program again', async () => {
    const first = await launchVintrel({ dataDir });
    try {
      await first.waitFor(PAGE_READY, 20_000);
      await first.executeScript('localStorage.setItem("vintrel-e2e", "kept across runs")');
    } finally {
      await first.close();
    }
    const second = await launchVintrel({ dataDir });
    try {
      await second.waitFor(PAGE_READY, 20_000);
      assert.equal(
        await second.executeScript('return localStorage.getItem("vintrel-e2e")'),
        'kept across runs',
      );
    } finally {
      await second.close();
    }
  });
});
