// Child processes and ports for the test and benchmark runners.
import type { ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';

export const sleep = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/** A loopback port nobody listens on at the moment of asking. */
export function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => done(port));
    });
  });
}

const running = (child: ChildProcess | undefined): child is ChildProcess =>
  Boolean(child?.pid) && child?.exitCode === null && child?.signalCode === null;

/** Signals the child's whole process group (a driver and the browser it started), else the child. */
export function signalGroup(child: ChildProcess | undefined, signal: NodeJS.Signals = 'SIGTERM') {
  if (!running(child)) return;
  try {
    process.kill(-(child.pid as number), signal);
  } catch {
    child.kill(signal);
  }
}

/** Asks the group to end, and kills it when it has not ended within the grace period. */
export async function stop(child: ChildProcess | undefined, graceMs = 3000) {
  if (!running(child)) return;
  const exited = new Promise<void>((done) => child.once('exit', () => done()));
  signalGroup(child, 'SIGTERM');
  const result = await Promise.race([
    exited.then(() => 'exited'),
    sleep(graceMs).then(() => 'timeout'),
  ]);
  if (result === 'timeout') {
    signalGroup(child, 'SIGKILL');
    await Promise.race([exited, sleep(graceMs)]);
  }
}
