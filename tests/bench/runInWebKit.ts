// Builds a benchmark page with Vite, serves it on 127.0.0.1 and opens it in WebKitGTK's
// MiniBrowser through WebKitWebDriver, then collects the JSON result the page reports.
// Needs an X display: run under `xvfb-run -a`. Every wait is bounded.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { request, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build, type PluginOption } from 'vite';
import { freePort, sleep, stop } from '../tools/processes.ts';
import { serveFolder } from './serveFolder';

export interface WebKitBenchOptions {
  /** Folder holding the bench page's index.html (which calls reportBench). */
  root: string;
  /** Vite plugins the page needs, e.g. react() for component benchmarks. */
  plugins?: PluginOption[];
  /** Bound for the page's own run, in ms; default 120 s. */
  timeoutMs?: number;
  /**
   * Bound for one poll of the page, in ms; default 30 s. A page whose work holds its thread
   * longer (a huge layout) needs more; a poll never outlasts the run's own bound.
   */
  pollTimeoutMs?: number;
  /** Extra environment for the driver and the browser it starts. */
  env?: Record<string, string>;
  /** Called with the driver's process group once the page has reported, before it is closed. */
  beforeEnd?: (group: number) => void;
}

class CallTimeout extends Error {
  override name = 'CallTimeout';
}

// node:http rather than fetch: fetch gives up on a reply's headers after 300 s whatever the bound.
function webDriver(
  port: number,
  method: string,
  path: string,
  body?: unknown,
  timeoutMs = 30_000,
): Promise<unknown> {
  const payload = body === undefined ? undefined : JSON.stringify(body);
  return new Promise((done, fail) => {
    const call = request(
      {
        host: '127.0.0.1',
        port,
        method,
        path,
        headers: payload === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
      },
      (response) => {
        let text = '';
        response.on('data', (chunk: Buffer) => (text += chunk.toString()));
        response.on('end', () => {
          clearTimeout(timer);
          try {
            const value = (JSON.parse(text || '{}') as { value?: unknown }).value;
            if ((response.statusCode ?? 500) >= 400)
              fail(new Error(`WebDriver ${method} ${path}: ${JSON.stringify(value)}`));
            else done(value);
          } catch (error) {
            fail(error);
          }
        });
      },
    );
    const timer = setTimeout(
      () =>
        call.destroy(new CallTimeout(`WebDriver ${method} ${path}: no answer in ${timeoutMs} ms`)),
      timeoutMs,
    );
    call.once('error', (error) => {
      clearTimeout(timer);
      fail(error);
    });
    call.end(payload);
  });
}

/** Builds, serves and runs one bench page in the web view engine; resolves with its result. */
export async function runInWebKit<T = unknown>(options: WebKitBenchOptions): Promise<T> {
  const timeoutMs = options.timeoutMs ?? 120_000;
  const pollTimeoutMs = options.pollTimeoutMs ?? 30_000;
  const outDir = mkdtempSync(join(tmpdir(), 'vintrel-bench-'));
  let served: { server: Server; url: string } | undefined;
  let driver: ChildProcess | undefined;
  let port = 0;
  let sessionId = '';
  try {
    await build({
      configFile: false,
      root: resolve(options.root),
      base: './',
      logLevel: 'error',
      plugins: options.plugins ?? [],
      build: { outDir, emptyOutDir: true, target: 'safari16', modulePreload: false, minify: true },
    });
    served = await serveFolder(outDir);

    port = await freePort();
    let log = '';
    driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      env: { ...process.env, ...options.env },
      stdio: ['ignore', 'pipe', 'pipe'],
      detached: true,
    });
    driver.stdout?.on('data', (c: Buffer) => (log += c.toString()));
    driver.stderr?.on('data', (c: Buffer) => (log += c.toString()));
    const readyBy = Date.now() + 30_000;
    for (;;) {
      const ready = await webDriver(port, 'GET', '/status', undefined, 1000).then(
        (v) => (v as { ready?: boolean }).ready === true,
        () => false,
      );
      if (ready) break;
      if (Date.now() > readyBy || driver.exitCode !== null)
        throw new Error(`WebKitWebDriver not ready: ${log}`);
      await sleep(100);
    }
    // No browser binary named: the driver starts its default, MiniBrowser.
    const session = (await webDriver(port, 'POST', '/session', { capabilities: {} })) as {
      sessionId: string;
    };
    sessionId = session.sessionId;
    await webDriver(port, 'POST', `/session/${sessionId}/url`, { url: served.url });

    const doneBy = Date.now() + timeoutMs;
    for (;;) {
      // While the page computes, its script call cannot answer; a timed-out poll just means "not yet".
      const bound = Math.max(1000, Math.min(pollTimeoutMs, doneBy - Date.now()));
      const state = (await webDriver(
        port,
        'POST',
        `/session/${sessionId}/execute/sync`,
        {
          script:
            'return { result: window.__benchResult ?? null, error: window.__benchError ?? null };',
          args: [],
        },
        bound,
      ).catch((error: unknown) => {
        if (error instanceof CallTimeout) return { result: null, error: null };
        throw error;
      })) as { result: T | null; error: string | null };
      if (state.error !== null) throw new Error(`bench page failed: ${state.error}`);
      if (state.result !== null) {
        if (driver.pid !== undefined) options.beforeEnd?.(driver.pid);
        return state.result;
      }
      if (Date.now() > doneBy)
        throw new Error(`bench page reported nothing within ${timeoutMs} ms`);
      await sleep(250);
    }
  } finally {
    if (sessionId)
      await webDriver(port, 'DELETE', `/session/${sessionId}`, undefined, 10_000).catch(
        () => undefined,
      );
    if (driver) await stop(driver);
    served?.server.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}
