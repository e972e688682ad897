// Start to first paint and resident memory of the program, against WebKitGTK's
// own MiniBrowser loading the same built page from a local HTTP server (the
// floor). Each start runs alone on a fresh Xvfb, without WebDriver: a small X
// probe starts the program and watches the screen until the page shows.
// Prints its figures; asserts nothing.
//   npx tsx bench/startup.ts [runs]
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { serveFolder } from '../tests/bench/serveFolder.ts';
import { startXvfb, stop, userFolders, VINTREL_BINARY } from '../tests/e2e/launch.ts';

const RUNS = Number(process.argv[2] ?? 10);
const PAGE_DIST = resolve(process.env.VINTREL_PAGE_DIST ?? 'build/page-dist');
const MINIBROWSER =
  process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

/** Resident memory of every process below the driver (the browser and its helpers), in KiB. */
function memoryBelow(rootPid: number): { rss: number; pss: number; processes: number } {
  const parent = new Map<number, number>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(fields[1]));
    } catch {
      /* gone meanwhile */
    }
  }
  const below = (pid: number): boolean => {
    for (let p = parent.get(pid), hops = 0; p && hops < 64; p = parent.get(p), hops++)
      if (p === rootPid) return true;
    return false;
  };
  let rss = 0;
  let pss = 0;
  let processes = 0;
  for (const pid of parent.keys()) {
    if (!below(pid)) continue;
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      processes++;
    } catch {
      /* gone meanwhile */
    }
  }
  return { rss, pss, processes };
}

interface Sample {
  firstPaintMs: number;
  rssKiB: number;
  pssKiB: number;
  processes: number;
}

const work = mkdtempSync(join(tmpdir(), 'vintrel-bench-'));
const PROBE = join(work, 'startup_paint_probe');
execFileSync('g++', ['-O2', '-o', PROBE, resolve('bench/startup_paint_probe.cpp'), '-lX11']);

async function measure(
  program: string,
  args: string[],
  env: Record<string, string> = {},
): Promise<Sample> {
  const screen = await startXvfb(10_000);
  const dataDir = mkdtempSync(join(work, 'data-'));
  const probe = spawn(PROBE, [program, ...args], {
    env: {
      ...process.env,
      ...userFolders(dataDir),
      DISPLAY: screen.display,
      NO_AT_BRIDGE: '1',
      ...env,
    },
    stdio: ['ignore', 'pipe', 'ignore'],
    detached: true,
  });
  try {
    const paint = await new Promise<number>((done, fail) => {
      let out = '';
      const timer = setTimeout(
        () => fail(new Error(`${program} showed nothing within 60 s`)),
        60_000,
      );
      probe.stdout?.on('data', (chunk: Buffer) => {
        out += chunk.toString();
        const match = /paint ([\d.]+)/.exec(out);
        if (match) {
          clearTimeout(timer);
          done(Number(match[1]));
        }
      });
    });
    await new Promise((done) => setTimeout(done, 2000)); // the page loads its script and settles
    const memory = memoryBelow(probe.pid ?? 0);
    return {
      firstPaintMs: paint,
      rssKiB: memory.rss,
      pssKiB: memory.pss,
      processes: memory.processes,
    };
  } finally {
    await stop(probe);
    await stop(screen.process);
    rmSync(dataDir, { recursive: true, force: true });
  }
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};

async function series(label: string, run: () => Promise<Sample>) {
  const samples: Sample[] = [];
  for (let i = 0; i < RUNS; i++) samples.push(await run());
  const paint = samples.map((s) => s.firstPaintMs);
  const row = {
    label,
    firstPaintMedianMs: Math.round(median(paint)),
    firstPaintMinMs: Math.round(Math.min(...paint)),
    firstPaintMaxMs: Math.round(Math.max(...paint)),
    rssMedianMiB: +(median(samples.map((s) => s.rssKiB)) / 1024).toFixed(1),
    pssMedianMiB: +(median(samples.map((s) => s.pssKiB)) / 1024).toFixed(1),
    processes: median(samples.map((s) => s.processes)),
  };
  console.log(JSON.stringify(row));
  return row;
}

const served = await serveFolder(PAGE_DIST);
const pageUrl = `${served.url}index.html`;
try {
  console.log(`startup benchmark: ${RUNS} starts each, page from ${PAGE_DIST}`);
  const ours = await series('vintrel (embedded page, no GPU compositing)', () =>
    measure(VINTREL_BINARY, []),
  );
  const floor = await series('MiniBrowser (HTTP page, compositing off)', () =>
    measure(MINIBROWSER, [pageUrl], { WEBKIT_DISABLE_COMPOSITING_MODE: '1' }),
  );
  await series('MiniBrowser (HTTP page, default settings)', () => measure(MINIBROWSER, [pageUrl]));
  console.log(
    `first paint: vintrel ${ours.firstPaintMedianMs} ms vs floor ${floor.firstPaintMedianMs} ms = ` +
      `${(ours.firstPaintMedianMs / floor.firstPaintMedianMs).toFixed(2)}x (target <= 1.2x)`,
  );
} finally {
  served.server.close();
  rmSync(work, { recursive: true, force: true });
}
