// Hostile servers and hostile content: the program stays alive, keeps its page, and
// answers no command from a frame that is not its own page.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:net';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import {
  launchVintrel,
  makeDataDir,
  userFolders,
  type VintrelSession,
  PAGE_READY,
} from './launch.ts';
import type { CommandEnvelope } from './webdriver.ts';
import { HOSTILE_TEXT } from '../cdr/behaviour.ts';
import { sleep } from '../tools/processes.ts';

const PAGE_URL = 'vintrel://localhost/index.html';
const MB = 1024 * 1024;

// Bodies the page gets apart from the reply, each as the server sent it: every byte value (NUL and
// ill-formed UTF-8 among them), control characters that would grow six-fold escaped, a byte-order
// mark, and hostile text on one 4 MB line.
const HELD_BODIES: Record<string, Buffer> = {
  '/held/every-byte': Buffer.from(Array.from({ length: 200_000 }, (_, i) => i % 256)),
  '/held/controls': Buffer.alloc(11_000, 1),
  '/held/bom': Buffer.concat([
    Buffer.from([0xef, 0xbb, 0xbf]),
    Buffer.from(JSON.stringify({ rows: Array.from({ length: 20_000 }, (_, i) => `é ${i}`) })),
  ]),
  '/held/line': Buffer.from(
    JSON.stringify({ text: `${HOSTILE_TEXT}\u2028\u00e9\ud83d\ude00`.repeat(30_000) }),
  ),
  // Over one slice, three-byte characters cut at the slices' ends.
  '/held/slices': Buffer.from(JSON.stringify({ text: '€'.repeat(1_600_000) })),
};

/** The reply's held body, fetched by the page's own script as its base64, with the status. */
const FETCH_HELD = `const done = arguments[arguments.length - 1];
  fetch(arguments[0]).then(async (r) => {
    const blob = await r.blob();
    const url = await new Promise((read) => {
      const reader = new FileReader();
      reader.onload = () => read(reader.result);
      reader.readAsDataURL(blob);
    });
    done({ status: r.status, base64: String(url).slice(String(url).indexOf(',') + 1) });
  }, (error) => done({ status: 0, error: String(error) }));`;

interface RawServer {
  url: string;
  /** Request lines received so far. */
  requests: string[];
  close(): Promise<void>;
}

/** A loopback server answering each request line with the bytes `answer` gives. */
function rawServer(answer: (target: string) => Buffer): Promise<RawServer> {
  const requests: string[] = [];
  const server: Server = createServer((socket) => {
    let head = '';
    socket.on('data', (chunk) => {
      head += chunk.toString('latin1');
      if (!head.includes('\r\n\r\n')) return;
      const line = head.slice(0, head.indexOf('\r\n'));
      requests.push(line);
      socket.end(answer(line.split(' ')[1] ?? '/'));
    });
    socket.on('error', () => undefined);
  });
  return new Promise((done) => {
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      done({
        url: `http://127.0.0.1:${port}`,
        requests,
        close: () => new Promise((closed) => server.close(() => closed())),
      });
    });
  });
}

function response(fields: Buffer, body: Buffer): Buffer {
  return Buffer.concat([
    Buffer.from(`HTTP/1.1 200 OK\r\nContent-Length: ${body.length}\r\nConnection: close\r\n`),
    fields,
    Buffer.from('\r\n'),
    body,
  ]);
}

// A desktop entry that takes http(s) links and notes each one in a file, so the test can see
// what the program handed to the system.
function recordOpenedLinks(dataDir: string): string {
  const { XDG_DATA_HOME: data = '', XDG_CONFIG_HOME: config = '' } = userFolders(dataDir);
  const record = join(dataDir, 'opened.txt');
  const applications = join(data, 'applications');
  mkdirSync(applications, { recursive: true });
  const recorder = join(dataDir, 'record-link.sh');
  writeFileSync(recorder, `#!/bin/sh\necho "$1" >> '${record}'\n`, { mode: 0o755 });
  writeFileSync(
    join(applications, 'vintrel-test-recorder.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Recorder',
      `Exec=${recorder} %u`,
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;',
      '',
    ].join('\n'),
  );
  writeFileSync(
    join(config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=vintrel-test-recorder.desktop\n' +
      'x-scheme-handler/https=vintrel-test-recorder.desktop\n',
  );
  return record;
}

async function openedLinks(record: string, expected: number): Promise<string[]> {
  const read = () =>
    existsSync(record) ? readFileSync(record, 'utf8').split('\n').filter(Boolean) : [];
  for (let i = 0; i < 50 && read().length < expected; i++) await sleep(100);
  return read();
}

describe('hostile servers and pages', () => {
  let app: VintrelSession;
  let server: RawServer;
  let record: string;
  const dataDir = makeDataDir();

  before(async () => {
    server = await rawServer((target) => {
      const held = HELD_BODIES[target];
      if (held) return response(Buffer.from('Content-Type: application/json\r\n'), held);
      if (target === '/bad-field-name')
        return response(
          Buffer.from('X-\xff\xfeName: 1\r\nX-Ok: 2\r\n', 'latin1'),
          Buffer.from('{}'),
        );
      // Announced only, over what the program keeps on disk: it must stop at the first bytes.
      if (target === '/huge')
        return Buffer.from(
          `HTTP/1.1 200 OK\r\nContent-Length: ${3072 * MB}\r\nConnection: close\r\n\r\nabc`,
        );
      return response(Buffer.alloc(0), Buffer.from('<html><body>foreign page</body></html>'));
    });
    record = recordOpenedLinks(dataDir);
    app = await launchVintrel({ dataDir });
    await app.waitFor(PAGE_READY, 20_000);
  });
  after(async () => {
    await app?.close();
    await server?.close();
    rmSync(dataDir, { recursive: true, force: true });
  });

  it('survives a field name that is not UTF-8 and a body over the bound', async () => {
    const get = (path: string) =>
      app.invoke('api_request', {
        request: { method: 'GET', url: server.url + path, headers: {} },
      });
    const named = await get('/bad-field-name');
    assert.equal(named.ok, true, JSON.stringify(named));
    const value = named.value as { status: number; headers: Record<string, string> };
    assert.equal(value.status, 200);
    assert.equal(value.headers['x-\ufffd\ufffdname'], '1');
    assert.equal(value.headers['x-ok'], '2');

    assert.deepEqual(await get('/huge'), {
      ok: false,
      error:
        'Failed to read response body: error decoding response body: the response is too large ' +
        'to keep (3072 MB, more than the 2048 MB this program keeps)',
    });
    assert.equal(await app.url(), PAGE_URL, 'the program is still there');
  });

  /**
   * Runs `run` inside an opaque-origin frame, as an injection would make one; its scripts are run
   * by WebDriver, which the page's policy does not stop. The frame is gone afterwards.
   */
  async function inForeignFrame<T>(run: () => Promise<T>): Promise<T> {
    const frame = await app.executeScript<Record<string, string>>(
      `const frame = document.createElement('iframe');
       frame.setAttribute('sandbox', 'allow-scripts');
       frame.id = 'foreign';
       document.body.append(frame);
       return frame;`,
    );
    await app.switchToFrame(Object.values(frame)[0]!);
    try {
      return await run();
    } finally {
      await app.switchToFrame(null);
      await app.executeScript('document.getElementById("foreign").remove()');
    }
  }

  /** Sends the request through the channel and answers the held body's id. */
  async function heldId(path: string): Promise<string> {
    const reply = await app.invoke('api_request', {
      request: { method: 'GET', url: server.url + path, headers: {} },
    });
    assert.equal(reply.ok, true, JSON.stringify(reply));
    const value = reply.value as { body: string; heldBody?: { id: string; bytes: number } };
    assert.equal(value.body, '', path);
    assert.equal(value.heldBody?.bytes, HELD_BODIES[path]!.length, path);
    return value.heldBody.id;
  }

  it('hands a larger body to its page once, byte for byte', { timeout: 120_000 }, async () => {
    const fetchHeld = (path: string) =>
      app.executeAsyncScript<{ status: number; base64: string }>(FETCH_HELD, [path]);
    for (const [path, sent] of Object.entries(HELD_BODIES)) {
      const id = await heldId(path);
      assert.equal((await fetchHeld(`/reply-body/${id}/1`)).status, 404, `${path} out of order`);
      assert.equal((await fetchHeld(`/reply-body/${id}`)).status, 404, `${path} names no slice`);
      // Slice after slice from where the last ended; none serves twice.
      const pieces: Buffer[] = [];
      let from = 0;
      for (let slice = 0; slice < 8 && (slice === 0 || from < sent.length); slice++) {
        const piece = await fetchHeld(`/reply-body/${id}/${from}`);
        assert.equal(piece.status, 200, `${path} from ${from}`);
        assert.equal((await fetchHeld(`/reply-body/${id}/${from}`)).status, 404, `${path} again`);
        pieces.push(Buffer.from(piece.base64, 'base64'));
        from += pieces.at(-1)!.length;
      }
      assert.ok(Buffer.concat(pieces).equals(sent), `${path} arrives as sent`);
      assert.equal((await fetchHeld(`/reply-body/${id}/0`)).status, 404, `${path} is read once`);
    }
    assert.ok(HELD_BODIES['/held/slices']!.length > 4 << 20, 'one body takes several slices');
  });

  it('keeps a held body from a frame of another origin and from a later page', async () => {
    const id = await heldId('/held/controls');
    const foreign = await inForeignFrame(() =>
      app.executeAsyncScript<{ status: number }>(FETCH_HELD, [
        `vintrel://localhost/reply-body/${id}/0`,
      ]),
    );
    assert.notEqual(foreign.status, 200, JSON.stringify(foreign).slice(0, 200));
    // The frame's attempt spent nothing: the page still reads it.
    const own = await app.executeAsyncScript<{ status: number }>(FETCH_HELD, [
      `/reply-body/${id}/0`,
    ]);
    assert.equal(own.status, 200);

    // A body the page did not fetch goes with the page.
    const unread = await heldId('/held/controls');
    await app.reload();
    await app.waitFor(PAGE_READY, 20_000);
    const later = await app.executeAsyncScript<{ status: number }>(FETCH_HELD, [
      `/reply-body/${unread}/0`,
    ]);
    assert.equal(later.status, 404);
  });

  it('answers "not allowed" to every command from a frame inside the page', async () => {
    const target = join(dataDir, 'written-by-a-frame.txt');
    const commands: [string, Record<string, unknown>][] = [
      ['save_file', { path: target, content: 'x' }],
      ['api_request', { request: { method: 'GET', url: server.url + '/', headers: {} } }],
      ['greet', { name: 'frame' }],
      ['protect_secret', { plain: 'x' }],
      ['unprotect_secret', { sealed: 'x' }],
      ['plugin:opener|open_url', { url: 'https://example.com/' }],
      ['plugin:clipboard-manager|write_text', { text: 'x' }],
      ['plugin:dialog|save', { options: {} }],
      ['plugin:window|title', {}],
    ];
    const requestsBefore = server.requests.length;
    const answers = await inForeignFrame(async () => {
      assert.equal(
        await app.executeScript('return typeof window.webkit.messageHandlers.vintrel'),
        'object',
        'the frame does reach the handler',
      );
      const answered: CommandEnvelope[] = [];
      for (const [cmd, args] of commands) answered.push(await app.invoke(cmd, args));
      return answered;
    });
    commands.forEach(([cmd], i) =>
      assert.deepEqual(answers[i], { ok: false, error: `Command ${cmd} not allowed by ACL` }),
    );
    assert.equal(existsSync(target), false);
    assert.equal(server.requests.length, requestsBefore);
    // The page itself is still heard.
    assert.equal((await app.invoke('greet', { name: 'page' })).ok, true);
  });

  it('loads no frame from elsewhere and runs no inline script', async () => {
    const requestsBefore = server.requests.length;
    const loaded = await app.executeAsyncScript<boolean[]>(
      `const done = arguments[arguments.length - 1];
       const sources = [arguments[0] + '/framed', 'data:text/html,<p>x</p>'];
       const frames = sources.map((src) => {
         const frame = document.createElement('iframe');
         frame.src = src;
         document.body.append(frame);
         return frame;
       });
       const inline = document.createElement('script');
       inline.textContent = 'window.inlineRan = true';
       document.body.append(inline);
       setTimeout(() => {
         // A frame that did not load stays on its empty document, readable or not.
         const result = frames.map((f) => {
           try { return f.contentDocument === null || f.contentDocument.body?.textContent !== ''; }
           catch { return true; }
         });
         frames.forEach((f) => f.remove());
         inline.remove();
         done([...result, window.inlineRan === true]);
       }, 1000);`,
      [server.url],
    );
    assert.deepEqual(loaded, [false, false, false]);
    assert.equal(server.requests.length, requestsBefore, 'no request left the page');
  });

  it('keeps its page when sent elsewhere, and hands web links to the system', async () => {
    const requestsBefore = server.requests.length;
    const away = [`${server.url}/by-script`, `${server.url}/by-link`];
    await app.executeScript('location.href = arguments[0]', [away[0]]);
    await app.executeScript(
      `const a = document.createElement('a');
       a.href = arguments[0];
       document.body.append(a);
       a.click();
       a.remove();`,
      [away[1]],
    );
    for (const url of ['data:text/html,<p>elsewhere</p>', 'about:blank', 'file:///etc/hosts'])
      await app.executeScript('location.href = arguments[0]', [url]);
    await sleep(500);
    assert.equal(await app.url(), PAGE_URL);
    assert.equal(await app.title(), 'Vintrel');
    assert.ok(await app.executeScript<boolean>(PAGE_READY));
    assert.deepEqual((await openedLinks(record, 2)).sort(), away.sort());
    assert.equal(server.requests.length, requestsBefore, 'the web view itself fetched nothing');
  });

  it("keeps the program's data folder for the user alone", () => {
    const { XDG_DATA_HOME: data = '', XDG_CACHE_HOME: cache = '' } = userFolders(dataDir);
    for (const base of [data, cache]) {
      assert.equal(statSync(join(base, 'vintrel')).mode & 0o777, 0o700, base);
    }
  });
});
