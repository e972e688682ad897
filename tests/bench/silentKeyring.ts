// The window while the keyring waits on a Secret Service that never answers, in the real
// program: a page-side probe sends a command through the host's window thread every 20 ms and
// times its round trip and its own timer, while an unprotect_secret waits out the keyring's 2 s
// bound (the road), and for as long with nothing waiting (the floor); the two alternate, round
// by round. Prints per round the worst and median round trip and timer delay, then the medians
// over the rounds. Target: the road's worst round trip under 100 ms.
// Run: npx tsx tests/bench/silentKeyring.ts [rounds] (after building; VINTREL_BINARY picks the
// program). Not measured: clicks (the probe's command takes the same window thread a click's
// reply does).
import { rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { launchVintrel, makeDataDir, type VintrelSession } from '../e2e/launch.ts';
import {
  startSilentKeyring,
  START_PROBE,
  STOP_PROBE,
  type ProbeFigures,
} from '../e2e/silentKeyring.ts';
import { sleep } from '../tools/processes.ts';
import { median } from './median.ts';

const ROUNDS = Math.max(1, Number(process.argv[2] ?? 3));
const KEYRING_BOUND_MS = 2000;

interface Round {
  kind: 'road' | 'floor';
  worstCommand: number;
  medianCommand: number;
  worstTimer: number;
  medianTimer: number;
  waitedMs: number;
}

function summarise(kind: Round['kind'], probe: ProbeFigures, waitedMs: number): Round {
  return {
    kind,
    worstCommand: Math.max(...probe.commands),
    medianCommand: median(probe.commands),
    worstTimer: Math.max(...probe.timers),
    medianTimer: median(probe.timers),
    waitedMs,
  };
}

async function roadRound(session: VintrelSession): Promise<Round> {
  await session.executeScript(START_PROBE);
  const started = Date.now();
  const reply = await session.invoke('unprotect_secret', { sealed: 'sealed-elsewhere' });
  const waited = Date.now() - started;
  const probe = await session.executeScript<ProbeFigures>(STOP_PROBE);
  if (reply.ok || !String(reply.error).includes('did not answer'))
    throw new Error(`the keyring did not wait: ${JSON.stringify(reply)}`);
  return summarise('road', probe, waited);
}

async function floorRound(session: VintrelSession): Promise<Round> {
  await session.executeScript(START_PROBE);
  await sleep(KEYRING_BOUND_MS);
  return summarise('floor', await session.executeScript<ProbeFigures>(STOP_PROBE), 0);
}

const ms = (value: number) => `${value.toFixed(1).padStart(7)} ms`;

function print(round: Round, index: number) {
  const waited = round.kind === 'road' ? `  (the call waited ${round.waitedMs} ms)` : '';
  console.log(
    `round ${index + 1} ${round.kind.padEnd(5)}  command worst ${ms(round.worstCommand)}, ` +
      `median ${ms(round.medianCommand)};  timer late worst ${ms(round.worstTimer)}, ` +
      `median ${ms(round.medianTimer)}${waited}`,
  );
}

async function main() {
  console.log(
    `load average at start: ${loadavg()
      .map((v) => v.toFixed(2))
      .join(' ')}`,
  );
  const dataDir = makeDataDir();
  const keyring = await startSilentKeyring(dataDir);
  let session: VintrelSession | undefined;
  try {
    session = await launchVintrel({ dataDir, env: { DBUS_SESSION_BUS_ADDRESS: keyring.address } });
    await session.waitFor('return document.body.innerText.includes("Dashboard")', 30_000);
    const rounds: Round[] = [];
    for (let i = 0; i < ROUNDS; i++) {
      // Alternating which goes first keeps a drift of the machine from favouring either.
      const pair =
        i % 2 === 0
          ? [await roadRound(session), await floorRound(session)]
          : [await floorRound(session), await roadRound(session)];
      for (const round of pair) {
        print(round, i);
        rounds.push(round);
      }
    }
    for (const kind of ['floor', 'road'] as const) {
      const of = rounds.filter((r) => r.kind === kind);
      console.log(
        `median of ${of.length} ${kind.padEnd(5)} rounds: command worst ` +
          `${ms(median(of.map((r) => r.worstCommand)))}, timer late worst ` +
          `${ms(median(of.map((r) => r.worstTimer)))}`,
      );
    }
  } finally {
    await session?.close();
    await keyring.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
}

await main();
