// The platform plugins as the page meets them: the opener's link script and the save dialog.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { launchVintrel, type VintrelSession, PAGE_READY } from './launch.ts';

describe('the platform plugins', () => {
  let app: VintrelSession;
  before(async () => {
    app = await launchVintrel();
    await app.waitFor(PAGE_READY, 20_000);
  });
  after(async () => app?.close());

  it('turns external link clicks into open_url and leaves the rest alone', async () => {
    // Each case clicks a fresh link; the channel is watched, not called, so nothing is opened.
    const cases = [
      { href: 'https://example.com/docs', target: '_blank', init: {}, sent: true },
      { href: 'mailto:someone@example.com', target: '_blank', init: {}, sent: true },
      { href: 'http://example.com/', target: '', init: { ctrlKey: true }, sent: true },
      { href: 'tel:+15551234', target: '', init: { shiftKey: true }, sent: true },
      { href: 'https://example.com/', target: '', init: {}, sent: false },
      { href: 'https://example.com/', target: '_blank', init: { altKey: true }, sent: false },
      { href: 'https://example.com/', target: '_blank', init: { metaKey: true }, sent: false },
      { href: 'https://example.com/', target: '_blank', init: { button: 1 }, sent: false },
      { href: 'file:///etc/hosts', target: '_blank', init: {}, sent: false },
      { href: 'https://example.com/', target: '_blank', init: {}, cancelled: true, sent: false },
    ];
    const results = await app.executeScript<{ sent: unknown[]; prevented: boolean }[]>(
      `const channel = window.webkit.messageHandlers.vintrel;
       const post = channel.postMessage;
       const out = [];
       // Runs after the opener's listener: notes its verdict, then keeps the page where it is.
       let prevented = false;
       const guard = (e) => { prevented = e.defaultPrevented; e.preventDefault(); };
       window.addEventListener('click', guard);
       try {
         for (const c of arguments[0]) {
           const sent = [];
           channel.postMessage = (m) => { sent.push(m); return Promise.resolve({ ok: true, value: null }); };
           const a = document.createElement('a');
           a.href = c.href;
           if (c.target) a.target = c.target;
           const span = document.createElement('span');
           a.appendChild(span);
           document.body.appendChild(a);
           if (c.cancelled) a.addEventListener('click', (e) => e.preventDefault());
           const event = new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, ...c.init });
           span.dispatchEvent(event);
           a.remove();
           out.push({ sent, prevented });
         }
       } finally {
         window.removeEventListener('click', guard);
         channel.postMessage = post;
       }
       return out;`,
      [cases],
    );
    cases.forEach((c, i) => {
      const result = results[i]!;
      const expected = c.sent
        ? [{ cmd: 'plugin:opener|open_url', args: { url: new URL(c.href).href } }]
        : [];
      assert.deepEqual(result.sent, expected, `${c.href} ${JSON.stringify(c.init)}`);
      assert.equal(
        result.prevented,
        c.sent || c.cancelled === true,
        'only a sent link is kept from the web view',
      );
    });
  });

  it('answers the save dialog with the chosen path, and null when cancelled', async () => {
    const ask = (defaultPath: string) =>
      app.invoke('plugin:dialog|save', {
        options: { defaultPath, filters: [{ name: 'CSV', extensions: ['csv'] }] },
      });
    const pressInDialog = async (key: string) => {
      // The dialog is a window of its own; wait for it, focus it, press the key.
      for (let i = 0; i < 50; i++) {
        const found = await app.x11('xdotool', ['search', '--name', '^Save File$']).catch(() => '');
        const id = found.trim().split('\n')[0];
        if (id) {
          await app.x11('xdotool', ['windowfocus', '--sync', id]);
          await app.x11('xdotool', ['key', '--clearmodifiers', key]);
          return;
        }
        await new Promise((done) => setTimeout(done, 200));
      }
      throw new Error('the save dialog did not appear');
    };

    const home = `${app.dataDir}/home`;
    const chosen = ask(`${home}/export.csv`);
    await pressInDialog('Return');
    assert.deepEqual(await chosen, { ok: true, value: `${home}/export.csv` });

    const cancelled = ask('other.csv');
    await pressInDialog('Escape');
    assert.deepEqual(await cancelled, { ok: true, value: null });
  });
});
