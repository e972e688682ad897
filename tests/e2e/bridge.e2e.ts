// The page's host bridge in the real program: clipboard, save dialog and the URL opener's scope.
// Run: node --import tsx --test tests/e2e/bridge.e2e.ts (after building; VINTREL_BINARY picks the program).
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { build, type Rollup } from 'vite';

import { launchVintrel, type VintrelSession } from './launch.ts';
import { saveDialogOf } from './saveDialog.ts';

const PAGE_READY = 'return document.readyState === "complete" && !!document.getElementById("root")';

/** The bridge module bundled on its own, so the test calls the very functions the page calls. */
async function bundleBridge(): Promise<string> {
  const output = (await build({
    configFile: false,
    logLevel: 'warn',
    build: {
      write: false,
      minify: false,
      target: 'safari16',
      lib: {
        entry: resolve('page/components/bridge.ts'),
        formats: ['iife'],
        name: 'VintrelBridge',
      },
    },
  })) as Rollup.RollupOutput[] | Rollup.RollupOutput;
  const chunk = (Array.isArray(output) ? output[0] : output)?.output[0];
  assert.ok(chunk && chunk.type === 'chunk', 'the bridge bundles into one script');
  return `${chunk.code}\nwindow.VintrelBridge = VintrelBridge;`;
}

/** Starts a bridge call in the page; its outcome lands in window.__bridgeOutcome. */
function startCall(app: VintrelSession, call: string, args: unknown[]) {
  return app.executeScript(
    `window.__bridgeOutcome = null;
     const [name, args] = arguments;
     window.VintrelBridge[name](...args).then(
       (value) => { window.__bridgeOutcome = { ok: true, value: value ?? null }; },
       (error) => { window.__bridgeOutcome = { ok: false, error: String(error) }; });`,
    [call, args],
  );
}

const outcome = (app: VintrelSession, timeoutMs = 15_000) =>
  app.waitFor<{ ok: boolean; value?: unknown; error?: string }>(
    'return window.__bridgeOutcome',
    timeoutMs,
  );

describe('the host bridge in the real program', () => {
  let app: VintrelSession;
  let scratch: string;

  before(async () => {
    const bridge = await bundleBridge();
    app = await launchVintrel();
    await app.waitFor(PAGE_READY, 20_000);
    await app.executeScript(bridge);
    scratch = mkdtempSync(join(tmpdir(), 'vintrel-bridge-'));
  });

  after(async () => {
    await app?.close();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  it('writeClipboardText puts the text on the clipboard', async () => {
    const text = 'EHR 7d44b88c-4199-4bad-97dc-d78268e01398 ✓\nsecond line';
    await startCall(app, 'writeClipboardText', [text]);
    assert.deepEqual(await outcome(app), { ok: true, value: null });
    assert.equal(await app.x11('xclip', ['-o', '-selection', 'clipboard']), text);
  });

  it('saveTextAs writes the file chosen in the save dialog, content unchanged', async () => {
    const target = join(scratch, 'exported rows.csv');
    const content = '\uFEFFid,name\r\n1,"a, b"\n2,é\n';
    const dialog = await saveDialogOf(app, () =>
      startCall(app, 'saveTextAs', [
        { defaultFileName: 'rows.csv', content, filterName: 'CSV', extensions: ['csv'] },
      ]),
    );
    await dialog.save(target);

    assert.deepEqual(await outcome(app), { ok: true, value: true });
    assert.ok(existsSync(target), 'the file exists');
    assert.equal(readFileSync(target, 'utf8'), content);
  });

  it('saveTextAs resolves false and writes nothing when the dialog is cancelled', async () => {
    const dialog = await saveDialogOf(app, () =>
      startCall(app, 'saveTextAs', [
        { defaultFileName: 'cancelled.csv', content: 'x', filterName: 'CSV', extensions: ['csv'] },
      ]),
    );
    await dialog.cancel();
    assert.deepEqual(await outcome(app), { ok: true, value: false });
  });

  it('openExternalUrl refuses a file: URL with the scope text', async () => {
    await startCall(app, 'openExternalUrl', ['file:///etc/hostname']);
    assert.deepEqual(await outcome(app), {
      ok: false,
      error: 'Not allowed to open url file:///etc/hostname',
    });
  });
});
