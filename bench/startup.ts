// Start to first paint and memory of the program, against WebKitGTK's own
// MiniBrowser loading the same built page from a local HTTP server (the floor).
// Each start runs alone on a fresh Xvfb, without WebDriver: a small X probe
// starts the program and watches the screen until the page shows. The starts
// are interleaved, the program and each floor once per round, so that a busy
// moment of the machine falls on all of them alike. Memory is the sum over the
// program's processes of private memory (Private_Clean + Private_Dirty: what
// this program alone holds), PSS and RSS. Prints its figures; asserts nothing.
//   npx tsx bench/startup.ts [runs]
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { median } from '../tests/bench/median.ts';
import { serveFolder } from '../tests/bench/serveFolder.ts';
import { startXvfb, stop, userFolders, VINTREL_BINARY } from '../tests/e2e/launch.ts';

const RUNS = Number(process.argv[2] ?? 10);
const PAGE_DIST = resolve(process.env.VINTREL_PAGE_DIST ?? 'build/page-dist');
const MINIBROWSER =
  process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

/** Memory of every process below the driver (the browser and its helpers), in KiB. */
function memoryBelow(rootPid: number): {
  rss: number;
  pss: number;
  privateKiB: number;
  processes: number;
} {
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
  let privateKiB = 0;
  let processes = 0;
  const field = (rollup: string, name: string) =>
    Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
  for (const pid of parent.keys()) {
    if (!below(pid)) continue;
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      rss += field(rollup, 'Rss');
      pss += field(rollup, 'Pss');
      privateKiB += field(rollup, 'Private_Clean') + field(rollup, 'Private_Dirty');
      processes++;
    } catch {
      /* gone meanwhile */
    }
  }
  return { rss, pss, privateKiB, processes };
}

interface Sample {
  firstPaintMs: number;
  rssKiB: number;
  pssKiB: number;
  privateKiB: number;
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
      privateKiB: memory.privateKiB,
      processes: memory.processes,
    };
  } finally {
    await stop(probe);
    await stop(screen.process);
    rmSync(dataDir, { recursive: true, force: true });
  }
}

interface Subject {
  label: string;
  run: () => Promise<Sample>;
  samples: Sample[];
}

function row(subject: Subject) {
  const { samples } = subject;
  const paint = samples.map((s) => s.firstPaintMs);
  const mib = (pick: (s: Sample) => number) => +(median(samples.map(pick)) / 1024).toFixed(1);
  return {
    label: subject.label,
    firstPaintMedianMs: Math.round(median(paint)),
    firstPaintMinMs: Math.round(Math.min(...paint)),
    firstPaintMaxMs: Math.round(Math.max(...paint)),
    privateMedianMiB: mib((s) => s.privateKiB),
    pssMedianMiB: mib((s) => s.pssKiB),
    rssMedianMiB: mib((s) => s.rssKiB),
    processes: median(samples.map((s) => s.processes)),
  };
}

const served = await serveFolder(PAGE_DIST);
const pageUrl = `${served.url}index.html`;
try {
  console.log(`startup benchmark: ${RUNS} rounds, each start once a round, page from ${PAGE_DIST}`);
  const subjects: Subject[] = [
    {
      label: 'vintrel (embedded page, no GPU compositing)',
      run: () => measure(VINTREL_BINARY, []),
      samples: [],
    },
    {
      label: 'MiniBrowser (HTTP page, compositing off)',
      run: () => measure(MINIBROWSER, [pageUrl], { WEBKIT_DISABLE_COMPOSITING_MODE: '1' }),
      samples: [],
    },
    {
      label: 'MiniBrowser (HTTP page, default settings)',
      run: () => measure(MINIBROWSER, [pageUrl]),
      samples: [],
    },
  ];
  for (let round = 0; round < RUNS; round++)
    for (const subject of subjects) subject.samples.push(await subject.run());
  const [ours, floor] = subjects.map((subject) => {
    const figures = row(subject);
    console.log(JSON.stringify(figures));
    return figures;
  });
  console.log(
    `first paint: vintrel ${ours!.firstPaintMedianMs} ms vs floor ${floor!.firstPaintMedianMs} ms = ` +
      `${(ours!.firstPaintMedianMs / floor!.firstPaintMedianMs).toFixed(2)}x (target <= 1.2x); ` +
      `private memory: vintrel ${ours!.privateMedianMiB} MiB vs floor ${floor!.privateMedianMiB} MiB`,
  );
} finally {
  served.server.close();
  rmSync(work, { recursive: true, force: true });
}
