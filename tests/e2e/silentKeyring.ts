// A Secret Service that takes its name and never answers, on a private session bus, and the
// page-side probe that times the window while the keyring waits on it. Shared by the secrets
// end-to-end test and the keyring benchmark. Every wait is bounded.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { stop, VINTREL_BINARY } from './launch.ts';

const SILENT_SERVICE = join(
  dirname(VINTREL_BINARY),
  'tests/unit/lib/vintrel_silent_secret_service',
);

export const CONNECTIONS_KEY = 'mostrand-gui:cdr-connections';

// A session bus of its own that starts no services: nothing else answers for the name.
const BUS_CONFIG = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

/** Resolves with the first line the child prints; bounded by timeoutMs. */
function firstLine(child: ChildProcess, timeoutMs: number): Promise<string> {
  return new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`no output within ${timeoutMs} ms`)), timeoutMs);
    const lines = createInterface({ input: child.stdout! });
    lines.once('line', (line) => {
      clearTimeout(timer);
      lines.close();
      done(line);
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`exited with ${code} before printing`));
    });
  });
}

export interface SilentKeyring {
  /** DBUS_SESSION_BUS_ADDRESS for the program. */
  readonly address: string;
  /** Where the key file would be; a folder stands there, so there is no key file to fall back on. */
  readonly keyPath: string;
  stop(): Promise<void>;
}

/** Starts the bus and the silent service; dataDir is the launch's data folder. */
export async function startSilentKeyring(dataDir: string): Promise<SilentKeyring> {
  const busConfig = join(dataDir, 'bus.conf');
  writeFileSync(busConfig, BUS_CONFIG);
  const bus = spawn('dbus-daemon', [`--config-file=${busConfig}`, '--nofork', '--print-address'], {
    stdio: ['ignore', 'pipe', 'ignore'],
    detached: true,
  });
  let service: ChildProcess | undefined;
  const stopAll = async () => {
    service?.stdin?.end();
    await stop(service);
    await stop(bus);
  };
  try {
    const address = await firstLine(bus, 10_000);
    service = spawn(SILENT_SERVICE, [], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
      stdio: ['pipe', 'pipe', 'inherit'],
      detached: true,
    });
    const said = await firstLine(service, 10_000);
    if (said !== 'ready') throw new Error(`the silent Secret Service said ${said}`);
    const keyPath = join(dataDir, 'data', 'vintrel', 'secret.key');
    mkdirSync(keyPath, { recursive: true, mode: 0o700 });
    return { address, keyPath, stop: stopAll };
  } catch (error) {
    await stopAll();
    throw error;
  }
}

/** The stored connections: one active connection whose password was sealed while the keyring answered. */
export function sealedConnectionRecord(cdrUrl: string, username: string): string {
  return JSON.stringify({
    connections: [
      {
        id: 'cdr',
        name: 'Local test CDR',
        cdrUrl,
        authType: 'basic',
        username,
        protectedPassword: 'sealed-while-the-keyring-answered',
      },
    ],
    activeId: 'cdr',
  });
}

/**
 * Page script: every 20 ms sends a command through the host's window thread and notes its round
 * trip, and notes how late its own timer fires, until window.__probe.stop is set.
 */
export const START_PROBE = `
  const probe = { commands: [], timers: [], stop: false };
  window.__probe = probe;
  (async () => {
    while (!probe.stop) {
      const sent = performance.now();
      await window.webkit.messageHandlers.vintrel.postMessage({ cmd: 'greet', args: { name: 'probe' } });
      probe.commands.push(performance.now() - sent);
      const set = performance.now();
      await new Promise((wake) => setTimeout(wake, 20));
      probe.timers.push(performance.now() - set - 20);
    }
  })();`;

/** Page script: stops the probe and returns what it noted. */
export const STOP_PROBE = `
  const probe = window.__probe;
  probe.stop = true;
  return { commands: probe.commands, timers: probe.timers };`;

export interface ProbeFigures {
  commands: number[];
  timers: number[];
}
