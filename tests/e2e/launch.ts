// Starts the real program under Xvfb through WebKitWebDriver, on per-user folders of its own.
// Every wait is bounded; close() ends what launch started.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { freePort, signalGroup, sleep, stop } from '../tools/processes.ts';
import {
  createWebDriverSession,
  deleteWebDriverSession,
  waitForDriverReady,
  webDriverSession,
  type WebDriverSession,
} from './webdriver.ts';

export { stop };

/** A WebDriver script that is true once the page has loaded and drawn its first view. */
export const PAGE_READY =
  'return document.readyState === "complete" && document.getElementById("root").children.length > 0';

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
  /** Size of the Xvfb screen the program runs on; defaults to 1280x800. */
  screen?: ScreenSize;
}

export interface ScreenSize {
  width: number;
  height: number;
}

const DEFAULT_SCREEN: ScreenSize = { width: 1280, height: 800 };

export interface VintrelSession extends WebDriverSession {
  readonly dataDir: string;
  readonly display: string;
  /** Epoch ms just before the session (and so the program) was started. */
  readonly startedAt: number;
  /** Process id of WebKitWebDriver; the program runs as its child. */
  readonly driverPid: number;
  /** PNG of the whole display the program runs on. */
  screenshot(path: string): Promise<void>;
  /** Runs an X client (xdotool, xclip ...) on the program's display. */
  x11(command: string, args: string[]): Promise<string>;
  /** What WebKitWebDriver and the program it started have written to stdout and stderr so far. */
  output(): string;
  close(): Promise<void>;
}

/** Starts Xvfb on a display it picks itself (-displayfd), so parallel runs never clash. */
export function startXvfb(
  timeoutMs: number,
  screen: ScreenSize = DEFAULT_SCREEN,
): Promise<{ display: string; process: ChildProcess }> {
  const geometry = `${screen.width}x${screen.height}x24`;
  return new Promise((done, fail) => {
    const xvfb = track(
      spawn('Xvfb', ['-displayfd', '3', '-screen', '0', geometry, '-nolisten', 'tcp'], {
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

/** The processes that run (not ended and unreaped), with their parent and process group. */
function runningProcesses(): { pid: number; parent: number; group: number; name: string }[] {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (fields[0] === 'Z') continue;
      found.push({
        pid: Number(name),
        parent: Number(fields[1]),
        group: Number(fields[2]),
        name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
      });
    } catch {
      /* gone meanwhile */
    }
  }
  return found;
}

/** Processes of a process group other than its leader (the driver's program and its helpers). */
function othersInGroup(leader: number): number {
  return runningProcesses().filter(({ pid, group }) => group === leader && pid !== leader).length;
}

/** Whether the program a session's WebKitWebDriver started still runs. */
export function programRuns(session: Pick<VintrelSession, 'driverPid'>): boolean {
  return runningProcesses().some(({ parent }) => parent === session.driverPid);
}

/** The process id of the engine's web process that runs the program's page, if one runs. */
export function webProcessOf(session: Pick<VintrelSession, 'driverPid'>): number | undefined {
  const processes = runningProcesses();
  const program = processes.find(({ parent }) => parent === session.driverPid);
  // The kernel keeps 15 characters of a name: WebKitWebProcess is "WebKitWebProces".
  return processes.find(
    ({ parent, name }) => parent === program?.pid && name.startsWith('WebKitWebProces'),
  )?.pid;
}

/** Waits, at most timeoutMs, until the group has no process but its leader; says whether. */
async function groupEnded(leader: number, timeoutMs: number): Promise<boolean> {
  const until = Date.now() + timeoutMs;
  while (othersInGroup(leader) > 0) {
    if (Date.now() >= until) return false;
    await sleep(50);
  }
  return true;
}

function killGroup(leader: number) {
  try {
    process.kill(-leader, 'SIGKILL');
  } catch {
    /* gone meanwhile */
  }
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

/** The environment the program runs with on the folders of dataDir and the X display. */
export function programEnv(
  dataDir: string,
  display: string,
  extra: Record<string, string> = {},
): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    ...userFolders(dataDir),
    DISPLAY: display,
    TZ: 'UTC',
    LANG: 'C.UTF-8',
    LC_ALL: 'C.UTF-8',
    NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none',
    ...extra,
  };
  delete env.WAYLAND_DISPLAY;
  return env;
}

/** The program's visible windows (X ids), optionally only those of one process. */
export async function programWindows(session: VintrelSession, pid?: number): Promise<string[]> {
  const byPid = pid === undefined ? [] : ['--pid', String(pid)];
  // xdotool search ends with status 1 when it finds nothing.
  const found = await session
    .x11('xdotool', ['search', '--onlyvisible', ...byPid, '--name', '^Vintrel$'])
    .catch(() => '');
  return found.split('\n').filter(Boolean);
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
  let driverLog = '';
  const started = { display: '', at: 0 };
  let closed = false;

  const cleanup = async () => {
    if (closed) return;
    closed = true;
    if (sessionId) {
      await deleteWebDriverSession(base, sessionId);
      // The program ends by itself once its window is closed; give it time to store its data.
      if (driver?.pid) await groupEnded(driver.pid, 5000);
    }
    await stop(driver);
    // The program holds its data folder until it has ended: a launch on the same folder waits
    // for nothing once close() is done.
    if (driver?.pid && !(await groupEnded(driver.pid, 5000))) {
      killGroup(driver.pid);
      await groupEnded(driver.pid, 2000);
    }
    await stop(xvfb);
    if (ownsDataDir) rmSync(dataDir, { recursive: true, force: true });
  };

  try {
    const screen = await startXvfb(timeoutMs, options.screen);
    xvfb = screen.process;
    started.display = screen.display;
    const env = programEnv(dataDir, screen.display, options.env);

    const port = await freePort();
    base = `http://127.0.0.1:${port}`;
    const spawned = track(
      spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
        env,
        stdio: ['ignore', 'pipe', 'pipe'],
        detached: true,
      }),
    );
    driver = spawned;
    driver.stdout?.on('data', (c: Buffer) => (driverLog += c.toString()));
    driver.stderr?.on('data', (c: Buffer) => (driverLog += c.toString()));
    await waitForDriverReady(
      base,
      timeoutMs,
      () => spawned.exitCode !== null,
      () => driverLog,
    );

    started.at = Date.now();
    sessionId = await createWebDriverSession(
      base,
      options.binary ?? VINTREL_BINARY,
      options.args ?? ['--automation'],
      timeoutMs,
    );
  } catch (error) {
    await cleanup();
    throw error;
  }

  const x11Env = { ...process.env, DISPLAY: started.display };
  return {
    ...webDriverSession(base, sessionId, timeoutMs),
    dataDir,
    display: started.display,
    startedAt: started.at,
    driverPid: driver?.pid ?? 0,
    // The whole X screen: the web view's own snapshot never completes without GPU compositing.
    screenshot: async (path) =>
      void (await runCapture('import', ['-window', 'root', path], x11Env, 20_000)),
    x11: (command, args) => runCapture(command, args, x11Env, 10_000),
    output: () => driverLog,
    close: cleanup,
  };
}
