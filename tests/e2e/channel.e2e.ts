// The page's command channel against script running in the page: the key and the answers stay
// with the stand-in, and every call settles, also one whose arguments cannot be sent.
// Run: node --import tsx --test tests/e2e/channel.e2e.ts (after building; VINTREL_BINARY picks the program).
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, before, describe, it } from 'node:test';

import { launchVintrel, webProcessOf, type VintrelSession, PAGE_READY } from './launch.ts';
import type { CommandEnvelope } from './webdriver.ts';
import { sleep } from '../tools/processes.ts';

// What page script puts at window.webkit in place of the engine's namespace: it notes, as text,
// everything handed to it. `window.__caught` holds the notes.
const PUT_CATCHER = `
  window.__caught = [];
  const note = (where) => function (...args) {
    window.__caught.push(where + ': ' + args.map((a) => (typeof a === 'string' ? a : JSON.stringify(a))).join(' | '));
    return Promise.resolve(null);
  };
  window.webkit = { messageHandlers: { vintrel: { postMessage: note('postMessage'), answer: note('answer') } } };`;

/** Sends greet through the stand-in taken before the catcher went in; waits at most 10 s. */
const GREET_THROUGH_CAPTURED = `
  const done = arguments[arguments.length - 1];
  const channel = window.webkit.messageHandlers.vintrel;
  ${PUT_CATCHER}
  const late = new Promise((r) => setTimeout(() => r('still waiting after 10 s'), 10_000));
  Promise.race([channel.postMessage({ cmd: 'greet', args: { name: 'Ann' } }), late]).then(
    (outcome) => done({ outcome, caught: window.__caught, replaced: window.webkit.messageHandlers.vintrel !== channel }),
    (error) => done({ outcome: 'rejected: ' + error, caught: window.__caught }));`;

/**
 * Every 32-hex-digit text page script can reach: what the catcher was handed, the values of the
 * window's own properties a few levels down (getters left alone), the source of every function
 * met, and the document.
 */
const KEYS_PAGE_SCRIPT_FINDS = `
  const found = new Set();
  const look = (text) => { for (const m of String(text).matchAll(/[0-9a-f]{32}/g)) found.add(m[0]); };
  const met = new Set();
  const walk = (value, depth) => {
    if (typeof value === 'string') return look(value);
    if ((typeof value !== 'object' && typeof value !== 'function') || value === null) return;
    if (met.has(value) || met.size > 50_000) return;
    met.add(value);
    if (typeof value === 'function') {
      try { look(Function.prototype.toString.call(value)); } catch { /* not readable */ }
    }
    if (depth === 0) return;
    let names = [];
    try { names = Object.getOwnPropertyNames(value); } catch { return; }
    for (const name of names) {
      let descriptor;
      try { descriptor = Object.getOwnPropertyDescriptor(value, name); } catch { continue; }
      if (descriptor && 'value' in descriptor) walk(descriptor.value, depth - 1);
    }
  };
  walk(window, 3);
  walk(window.webkit, 4);
  (window.__caught || []).forEach(look);
  look(document.documentElement.outerHTML);
  return [...found].slice(0, 50);`;

/** Posts save_file with each key from a frame the page made (about:blank, the page's origin). */
const SAVE_FROM_FRAME = `
  const done = arguments[arguments.length - 1];
  const [keys, path] = arguments;
  const frame = document.createElement('iframe');
  document.body.append(frame);
  const handler = frame.contentWindow.webkit.messageHandlers.vintrel;
  const late = new Promise((r) => setTimeout(() => r('still waiting after 10 s'), 10_000));
  Promise.all(keys.map((key, i) =>
    Promise.race([handler.postMessage({ cmd: 'save_file', args: { path, content: 'x' }, key, ticket: 'frame.' + i }), late])
  )).then((replies) => { frame.remove(); done(replies); }, (error) => done(['rejected: ' + error]));`;

// Arguments that cannot be sent as they are, each made in the page by name.
const UNSENDABLE = `
  const deep = () => { let a = {}; for (let i = 0; i < 50_000; i++) a = { a }; return a; };
  const cycle = () => { const a = { name: 'Ann' }; a.self = a; return a; };
  const make = {
    'a function': () => ({ name: 'Ann', onDone: function () {} }),
    'a Symbol': () => ({ name: 'Ann', tag: Symbol('tag') }),
    'a BigInt': () => ({ name: 'Ann', n: 1n }),
    'nesting 50,000 deep': () => ({ name: 'Ann', deep: deep() }),
    'a cycle': cycle,
    'a getter that throws': () => ({ name: 'Ann', get broken() { throw new Error('broken getter'); } }),
    'a Proxy': () => new Proxy({ name: 'Ann' }, {}),
    'an element of the page': () => ({ name: 'Ann', node: document.body }),
  };`;

const SEND_MADE = `
  const done = arguments[arguments.length - 1];
  ${UNSENDABLE}
  const late = new Promise((r) => setTimeout(() => r('still waiting after 5 s'), 5000));
  let args;
  try { args = make[arguments[0]](); } catch (error) { return done('not made: ' + error); }
  Promise.race([window.webkit.messageHandlers.vintrel.postMessage({ cmd: 'greet', args }), late]).then(
    done, (error) => done('rejected: ' + error));`;

describe('the command channel against script of the page', () => {
  let app: VintrelSession;
  let scratch: string;

  before(async () => {
    app = await launchVintrel();
    await app.waitFor(PAGE_READY, 20_000);
    scratch = mkdtempSync(join(tmpdir(), 'vintrel-channel-'));
  });
  after(async () => {
    await app?.close();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });
  // Each case changes what the page's globals hold; the next one starts on a fresh page.
  afterEach(async () => {
    await app.reload();
    await app.waitFor(PAGE_READY, 20_000);
  });

  it('hands an object put in place of window.webkit nothing, and the call still settles', async () => {
    const { outcome, caught, replaced } = await app.executeAsyncScript<{
      outcome: unknown;
      caught: string[];
      replaced: boolean;
    }>(GREET_THROUGH_CAPTURED);
    assert.equal(replaced, true, 'the page script did put its object in place');
    assert.deepEqual(caught, [], 'the object in place of window.webkit was handed nothing');
    assert.equal((outcome as CommandEnvelope).ok, true, JSON.stringify(outcome));
    assert.match(String((outcome as CommandEnvelope).value), /^Hello, Ann!/);
  });

  it('leaves page script no key with which a frame could run save_file', async () => {
    // As the probe did: catch what the host hands over while an answer passes, then look around.
    await app.executeAsyncScript(GREET_THROUGH_CAPTURED);
    const keys = await app.executeScript<string[]>(KEYS_PAGE_SCRIPT_FINDS);
    const target = join(scratch, 'saved-by-a-frame.txt');
    const replies = await app.executeAsyncScript<unknown[]>(SAVE_FROM_FRAME, [
      ['', ...keys],
      target,
    ]);
    const refused = { ok: false, error: 'Command save_file not allowed by ACL' };
    assert.deepEqual(
      replies,
      replies.map(() => refused),
      `keys tried: ${JSON.stringify(['', ...keys])}`,
    );
    assert.equal(existsSync(target), false, 'the frame wrote no file');
  });

  it('settles at once a call whose arguments cannot be sent, and hears the next', async () => {
    const failed = /^The arguments of command greet could not be sent to the host: ./;
    // `says`: what the reason names, where it is the channel's own or the page's text.
    const cases: { made: string; expect: 'arguments failure' | 'greeting'; says?: RegExp }[] = [
      { made: 'a function', expect: 'arguments failure', says: /onDone/ },
      { made: 'a Symbol', expect: 'arguments failure', says: /tag/ },
      { made: 'a BigInt', expect: 'arguments failure' },
      { made: 'nesting 50,000 deep', expect: 'arguments failure' },
      { made: 'a cycle', expect: 'arguments failure' },
      { made: 'a getter that throws', expect: 'arguments failure', says: /broken getter/ },
      // Values the engine would not carry, though their JSON is well defined: sent as JSON.
      { made: 'a Proxy', expect: 'greeting' },
      { made: 'an element of the page', expect: 'greeting' },
    ];
    for (const { made, expect, says } of cases) {
      const reply = await app.executeAsyncScript<CommandEnvelope | string>(SEND_MADE, [made]);
      const envelope = typeof reply === 'object' && reply !== null ? reply : undefined;
      if (expect === 'arguments failure') {
        assert.equal(envelope?.ok, false, `${made}: ${JSON.stringify(reply)}`);
        assert.match(String(envelope?.error), failed, made);
        if (says) assert.match(String(envelope?.error), says, made);
      } else {
        assert.equal(envelope?.ok, true, `${made}: ${JSON.stringify(reply)}`);
        assert.match(String(envelope?.value), /^Hello, Ann!/, made);
      }
      const next = await app.invoke('greet', { name: 'Bo' });
      assert.match(String(next.value), /^Hello, Bo!/, `the call after ${made}`);
    }
  });
});

describe('an answer the page is gone for', () => {
  let app: VintrelSession;
  let server: Server;
  let url = '';
  const requests: string[] = [];

  before(async () => {
    // Answers 3 s after the request, with a body the log must not show.
    server = createServer((request, response) => {
      requests.push(request.url ?? '');
      setTimeout(() => response.end('{"marker":"late-answer-5c1e"}'), 3000);
    });
    await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
    url = `http://127.0.0.1:${(server.address() as { port: number }).port}/late`;
    app = await launchVintrel();
    await app.waitFor(PAGE_READY, 20_000);
  });
  after(async () => {
    await app?.close();
    server?.close();
  });

  it('is written to stderr with its command, and neither the key nor the answer', async () => {
    await app.executeScript(
      `window.webkit.messageHandlers.vintrel.postMessage(
         { cmd: 'api_request', args: { request: { method: 'GET', url: arguments[0], headers: {} } } });`,
      [url],
    );
    for (let i = 0; i < 100 && requests.length === 0; i++) await sleep(100);
    assert.equal(requests.length, 1, 'the host took the call');
    const web = webProcessOf(app);
    assert.ok(web, "the page's web process runs");
    process.kill(web, 'SIGKILL');

    const line = /The answer to command api_request did not reach the page: ./;
    for (let i = 0; i < 100 && !line.test(app.output()); i++) await sleep(100);
    const log = app.output();
    assert.match(log, line);
    assert.doesNotMatch(log, /[0-9a-f]{32}/, 'the log shows no key');
    assert.doesNotMatch(log, /late-answer-5c1e/, 'the log shows no answer');
  });
});
