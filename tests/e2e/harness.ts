// Starts the real program under Xvfb through WebKitWebDriver and drives it with
// plain WebDriver HTTP. Every wait is bounded; close() ends what launch started.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { freePort, signalGroup, sleep, stop } from '../tools/processes.ts';

export { stop };

export const VINTREL_BINARY = resolve(process.env.VINTREL_BINARY ?? 'build/vintrel');

export interface LaunchOptions {
  /** Folder holding HOME and the XDG folders; reuse it to keep local storage across launches. */
  dataDir?: string;
  /** Extra environment for the program (e.g. a proxy variable). */
  env?: Record<string, string>;
  /** Program to start; defaults to VINTREL_BINARY. */
  binary?: string;
  /** Its arguments; defaults to ["--automation"]. */
  args?: string[];
  /** Upper bound for starting and for each WebDriver call, in ms. */
  timeoutMs?: number;
}

export interface CommandEnvelope {
  ok: boolean;
  value?: unknown;
  error?: unknown;
}

export interface VintrelSession {
  readonly dataDir: string;
  readonly display: string;
  /** Epoch ms just before the session (and so the program) was started. */
  readonly startedAt: number;
  /** Process id of WebKitWebDriver; the program runs as its child. */
  readonly driverPid: number;
  executeScript<T = unknown>(script: string, args?: unknown[]): Promise<T>;
  executeAsyncScript<T = unknown>(script: string, args?: unknown[]): Promise<T>;
  /** Sends one command through the page's channel and returns the host's reply envelope. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<CommandEnvelope>;
  findElement(css: string): Promise<string>;
  findElements(css: string): Promise<string[]>;
  /** Waits until an element matching css exists; returns it. */
  waitForElement(css: string, timeoutMs?: number): Promise<string>;
  click(element: string): Promise<void>;
  sendKeys(element: string, text: string): Promise<void>;
  clear(element: string): Promise<void>;
  text(element: string): Promise<string>;
  attribute(element: string, name: string): Promise<string | null>;
  title(): Promise<string>;
  url(): Promise<string>;
  navigate(url: string): Promise<void>;
  /** Moves the WebDriver calls into a frame element of the page, or back to the top with null. */
  switchToFrame(element: string | null): Promise<void>;
  reload(): Promise<void>;
  /** Polls a script until it returns a truthy value; returns that value. */
  waitFor<T>(script: string, timeoutMs?: number, args?: unknown[]): Promise<T>;
  /** PNG of the whole display the program runs on. */
  screenshot(path: string): Promise<void>;
  /** Runs an X client (xdotool, xclip ...) on the program's display. */
  x11(command: string, args: string[]): Promise<string>;
  close(): Promise<void>;
}

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

/** Starts Xvfb on a display it picks itself (-displayfd), so parallel runs never clash. */
export function startXvfb(timeoutMs: number): Promise<{ display: string; process: ChildProcess }> {
  return new Promise((done, fail) => {
    const xvfb = track(
      spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], {
        stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
        detached: true,
      }),
    );
    let output = '';
    let errors = '';
    const timer = setTimeout(() => {
      signalGroup(xvfb);
      fail(new Error(`Xvfb did not start within ${timeoutMs} ms: ${errors}`));
    }, timeoutMs);
    xvfb.stderr?.on('data', (chunk: Buffer) => (errors += chunk.toString()));
    xvfb.stdio[3]?.on('data', (chunk: Buffer) => {
      output += chunk.toString();
      if (output.includes('\n')) {
        clearTimeout(timer);
        done({ display: `:${output.trim()}`, process: xvfb });
      }
    });
    xvfb.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`Xvfb exited with ${code}: ${errors}`));
    });
  });
}

// Everything launch started, so that nothing outlives the test process even when it dies early.
const running = new Set<ChildProcess>();
function track(child: ChildProcess): ChildProcess {
  running.add(child);
  child.once('exit', () => running.delete(child));
  return child;
}
process.once('exit', () => {
  for (const child of running) signalGroup(child, 'SIGKILL');
});

/** Processes of a process group other than its leader (the driver's program and its helpers). */
function othersInGroup(leader: number): number {
  let count = 0;
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name) || Number(name) === leader) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[2]) === leader && fields[0] !== 'Z') count++;
    } catch {
      /* gone meanwhile */
    }
  }
  return count;
}

async function request(
  base: string,
  method: string,
  path: string,
  body: unknown,
  timeoutMs: number,
) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeoutMs),
  });
  const text = await response.text();
  const parsed = text ? (JSON.parse(text) as { value?: unknown }) : {};
  const value = parsed.value as { error?: string; message?: string } | undefined;
  if (!response.ok) {
    throw new Error(
      `WebDriver ${method} ${path} failed (${response.status}): ${value?.error}: ${value?.message}`,
    );
  }
  return parsed.value;
}

function runCapture(
  command: string,
  args: string[],
  env: NodeJS.ProcessEnv,
  timeoutMs: number,
): Promise<string> {
  return new Promise((done, fail) => {
    const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      fail(new Error(`${command} timed out`));
    }, timeoutMs);
    child.stdout.on('data', (c: Buffer) => (out += c.toString()));
    child.stderr.on('data', (c: Buffer) => (err += c.toString()));
    child.once('error', (e) => {
      clearTimeout(timer);
      fail(e);
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      if (code === 0) done(out);
      else fail(new Error(`${command} ${args.join(' ')} exited with ${code}: ${err}`));
    });
  });
}

/** The isolated per-user folders a launch runs with. */
export function userFolders(dataDir: string): Record<string, string> {
  const folders = {
    HOME: join(dataDir, 'home'),
    XDG_DATA_HOME: join(dataDir, 'data'),
    XDG_CACHE_HOME: join(dataDir, 'cache'),
    XDG_CONFIG_HOME: join(dataDir, 'config'),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true });
  return folders;
}

/** A fresh folder for dataDir, kept until the caller removes it. */
export function makeDataDir(): string {
  return mkdtempSync(join(tmpdir(), 'vintrel-e2e-'));
}

export async function launchVintrel(options: LaunchOptions = {}): Promise<VintrelSession> {
  const timeoutMs = options.timeoutMs ?? 30_000;
  const ownsDataDir = !options.dataDir;
  const dataDir = options.dataDir ?? makeDataDir();
  let xvfb: ChildProcess | undefined;
  let driver: ChildProcess | undefined;
  let base = '';
  let sessionId = '';
  const started = { display: '', at: 0 };
  let closed = false;

  const cleanup = async () => {
    if (closed) return;
    closed = true;
    if (sessionId) {
      await request(base, 'DELETE', `/session/${sessionId}`, undefined, 10_000).catch(
        () => undefined,
      );
      // The program ends by itself once its window is closed; give it time to store its data.
      const until = Date.now() + 5000;
      while (driver?.pid && othersInGroup(driver.pid) > 0 && Date.now() < until) await sleep(50);
    }
    await stop(driver);
    await stop(xvfb);
    if (ownsDataDir) rmSync(dataDir, { recursive: true, force: true });
  };

  try {
    const screen = await startXvfb(timeoutMs);
    xvfb = screen.process;
    started.display = screen.display;
    const env: NodeJS.ProcessEnv = {
      ...process.env,
      ...userFolders(dataDir),
      DISPLAY: screen.display,
      TZ: 'UTC',
      LANG: 'C.UTF-8',
      LC_ALL: 'C.UTF-8',
      NO_AT_BRIDGE: '1',
      GTK_A11Y: 'none',
      ...options.env,
    };
    delete env.WAYLAND_DISPLAY;

    const port = await freePort();
    base = `http://127.0.0.1:${port}`;
    let driverLog = '';
    driver = track(
      spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
        env,
        stdio: ['ignore', 'pipe', 'pipe'],
        detached: true,
      }),
    );
    driver.stdout?.on('data', (c: Buffer) => (driverLog += c.toString()));
    driver.stderr?.on('data', (c: Buffer) => (driverLog += c.toString()));

    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const ready = await request(base, 'GET', '/status', undefined, 1000).then(
        (v) => (v as { ready?: boolean }).ready === true,
        () => false,
      );
      if (ready) break;
      if (Date.now() > deadline || driver.exitCode !== null)
        throw new Error(`WebKitWebDriver did not become ready: ${driverLog}`);
      await sleep(50);
    }

    started.at = Date.now();
    const created = (await request(
      base,
      'POST',
      '/session',
      {
        capabilities: {
          alwaysMatch: {
            'webkitgtk:browserOptions': {
              binary: options.binary ?? VINTREL_BINARY,
              args: options.args ?? ['--automation'],
            },
          },
        },
      },
      timeoutMs,
    )) as { sessionId: string };
    sessionId = created.sessionId;
  } catch (error) {
    await cleanup();
    throw error;
  }

  const call = (method: string, path: string, body?: unknown) =>
    request(base, method, `/session/${sessionId}${path}`, body, timeoutMs);
  const elementOf = (value: unknown) => (value as Record<string, string>)[ELEMENT_KEY] as string;
  const x11Env = { ...process.env, DISPLAY: started.display };

  const session: VintrelSession = {
    dataDir,
    display: started.display,
    startedAt: started.at,
    driverPid: driver?.pid ?? 0,
    executeScript: async <T>(script: string, args: unknown[] = []) =>
      (await call('POST', '/execute/sync', { script, args })) as T,
    executeAsyncScript: async <T>(script: string, args: unknown[] = []) =>
      (await call('POST', '/execute/async', { script, args })) as T,
    invoke: (cmd, args = {}) =>
      session.executeAsyncScript<CommandEnvelope>(
        `const done = arguments[arguments.length - 1];
         window.webkit.messageHandlers.vintrel.postMessage({ cmd: arguments[0], args: arguments[1] })
           .then(done, (e) => done({ ok: false, error: 'channel rejected: ' + String(e) }));`,
        [cmd, args],
      ),
    findElement: async (css) =>
      elementOf(await call('POST', '/element', { using: 'css selector', value: css })),
    findElements: async (css) =>
      ((await call('POST', '/elements', { using: 'css selector', value: css })) as unknown[]).map(
        elementOf,
      ),
    waitForElement: async (css, wait = 10_000) => {
      const until = Date.now() + wait;
      for (;;) {
        const found = await session.findElements(css);
        if (found[0]) return found[0];
        if (Date.now() > until) throw new Error(`no element matches ${css} after ${wait} ms`);
        await sleep(100);
      }
    },
    click: async (element) => void (await call('POST', `/element/${element}/click`, {})),
    sendKeys: async (element, text) =>
      void (await call('POST', `/element/${element}/value`, { text })),
    clear: async (element) => void (await call('POST', `/element/${element}/clear`, {})),
    text: async (element) => (await call('GET', `/element/${element}/text`)) as string,
    attribute: async (element, name) =>
      (await call('GET', `/element/${element}/attribute/${name}`)) as string | null,
    title: async () => (await call('GET', '/title')) as string,
    url: async () => (await call('GET', '/url')) as string,
    navigate: async (url) => void (await call('POST', '/url', { url })),
    switchToFrame: async (element) =>
      void (await call('POST', '/frame', { id: element ? { [ELEMENT_KEY]: element } : null })),
    reload: async () => void (await call('POST', '/refresh', {})),
    waitFor: async <T>(script: string, wait = 10_000, args: unknown[] = []) => {
      const until = Date.now() + wait;
      for (;;) {
        const value = await session.executeScript<T>(script, args);
        if (value) return value;
        if (Date.now() > until) throw new Error(`condition not met after ${wait} ms: ${script}`);
        await sleep(100);
      }
    },
    // The whole X screen: the web view's own snapshot never completes without GPU compositing.
    screenshot: async (path) =>
      void (await runCapture('import', ['-window', 'root', path], x11Env, 20_000)),
    x11: (command, args) => runCapture(command, args, x11Env, 10_000),
    close: cleanup,
  };
  return session;
}
