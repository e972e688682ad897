// A large AQL result through the whole road in the real program: host exchange, channel,
// executor, formatting and table. Prints the time from "Run Query" to the first rows drawn, the
// web process's peak memory, and how long a click on "Diagnostics" takes while the result is on
// its way, for 500 rows and for 100,000 rows of 6 columns.
// Run: npx tsx tests/bench/aqlResult.ts [runs] (after building; VINTREL_BINARY picks the program).
import { spawn, type ChildProcess } from 'node:child_process';
import { loadavg } from 'node:os';
import { resolve } from 'node:path';
import { createInterface, type Interface } from 'node:readline';
import type { FlowsPage } from '../e2e/flowsPage.ts';
import type { VintrelSession } from '../e2e/launch.ts';
import { sleep, stop } from '../tools/processes.ts';
import { openExplorer, type ExplorerSession } from './explorerSession.ts';
import { median } from './median.ts';
import { webProcessPeakMB } from './webProcessMemory.ts';

const RUNS = Math.max(1, Number(process.argv[2] ?? 3));
const LARGE_ROWS = Number(process.env.BENCH_LARGE_ROWS ?? 100_000);
const SMALL_ROWS = 500;
const QUERY = [
  'SELECT e/ehr_id/value AS ehr_id, e/system_id/value AS system_id,',
  'e/time_created/value AS time_created, e/ehr_status/name/value AS status_name,',
  'e/ehr_status/is_queryable AS queryable, e/ehr_status/is_modifiable AS modifiable',
  'FROM EHR e',
].join(' ');

/** The server process and the one-line answers it gives on its standard output. */
interface BenchServer {
  url: string;
  seedMs: number;
  child: ChildProcess;
  /** "small": the server keeps to `fetch`; "large": it answers every row. */
  answer(rows: 'small' | 'large'): Promise<void>;
}

async function startBenchServer(rows: number): Promise<BenchServer> {
  const child = spawn(
    process.execPath,
    ['--import', 'tsx', resolve(import.meta.dirname, 'aqlResultServer.ts'), String(rows)],
    { stdio: ['pipe', 'pipe', 'inherit'], detached: true },
  );
  const lines: Interface = createInterface({
    input: child.stdout as NonNullable<typeof child.stdout>,
  });
  const iterator = lines[Symbol.asyncIterator]();
  const nextLine = async (): Promise<string> => {
    const timeout = sleep(120_000).then(() => {
      throw new Error('the bench server did not answer within 120 s');
    });
    const next = await Promise.race([iterator.next(), timeout]);
    if (next.done) throw new Error('the bench server ended');
    return next.value;
  };
  const first = JSON.parse(await nextLine()) as { url: string; seedMs: number };
  return {
    ...first,
    child,
    answer: async (size) => {
      child.stdin?.write(`${size}\n`);
      await nextLine();
    },
  };
}

/** The server's own answer time for the query, outside the program: part of every figure below. */
async function serverAnswerMs(url: string): Promise<number> {
  const started = performance.now();
  const reply = await fetch(`${url}/mostrand/rest/openehr/v1/query/aql`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
    body: JSON.stringify({ q: QUERY, fetch: SMALL_ROWS }),
    signal: AbortSignal.timeout(120_000),
  });
  await reply.arrayBuffer();
  return performance.now() - started;
}

// Notes the time of the click on "Run Query" and of the first frame that shows result rows.
const WATCH_FIRST_ROWS = `
  const bench = (window.__aqlBench = {});
  const run = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Run Query');
  run.addEventListener('click', () => {
    bench.clicked = performance.now();
    const look = () => {
      const cells = document.querySelectorAll('[data-testid=data-table-scroll] tbody td');
      if ([...cells].some((td) => /^[0-9]{8}-0000-4000/.test(td.textContent.trim()))) {
        requestAnimationFrame(() => (bench.drawn = performance.now()));
      } else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }, { capture: true, once: true });
`;

async function ready(page: FlowsPage): Promise<void> {
  await page.waitUntil(
    `return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Run Query')`,
    [],
    30_000,
  );
}

async function firstRowsMs(session: VintrelSession, page: FlowsPage): Promise<number> {
  await page.clickText('[role=tab]', 'Results');
  await ready(page);
  await session.executeScript(WATCH_FIRST_ROWS);
  await page.clickButton('Run Query');
  try {
    return await session.waitFor<number>(
      'const b = window.__aqlBench; return b.drawn ? b.drawn - b.clicked : 0',
      30_000,
    );
  } catch (error) {
    const seen = await session.executeScript<string>(
      'return JSON.stringify(window.__aqlBench) + "\\n" + document.querySelector("main")?.innerText',
    );
    throw new Error(`no rows drawn; the page shows:\n${seen}`, { cause: error });
  }
}

/**
 * From sending the click on "Diagnostics" to the tab being shown: shortly after "Run Query" while
 * the result is on its way, or with nothing running (the driver's own round trips).
 */
async function diagnosticsClickMs(
  session: VintrelSession,
  page: FlowsPage,
  clickAfterMs: number | null,
): Promise<number> {
  await page.clickText('[role=tab]', 'Results');
  await ready(page);
  if (clickAfterMs !== null) {
    await page.clickButton('Run Query');
    await sleep(clickAfterMs);
  }
  const tab = await session.findElement(await page.locate('[role=tab]', 'Diagnostics'));
  const sent = performance.now();
  await session.click(tab);
  for (let i = 0; i < 6000; i++) {
    const shown = await session.executeScript<boolean>(
      `return [...document.querySelectorAll('[role=tab]')].some((t) => t.textContent === 'Diagnostics' && t.getAttribute('aria-selected') === 'true')`,
    );
    if (shown) break;
    await sleep(5);
  }
  const answered = performance.now() - sent;
  // Let the run end before the next one starts.
  await ready(page);
  await page.waitUntil(
    `return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Run Query' && !b.disabled)`,
    [],
    30_000,
  );
  return answered;
}

interface Figures {
  rows: number;
  firstRowsMs: number[];
  peakMiB: number;
  serverMs: number;
  /** Clicked early, while the server works, and as the reply reaches the page. */
  earlyClickMs: number[];
  lateClickMs: number[];
  idleClickMs: number[];
}

async function measure(
  server: BenchServer,
  session: VintrelSession,
  page: FlowsPage,
  rows: number,
): Promise<Figures> {
  // The Explorer asks for 500 rows; the large run has the server answer every row.
  await server.answer(rows > SMALL_ROWS ? 'large' : 'small');
  const serverMs = await serverAnswerMs(server.url);
  const firstRows: number[] = [];
  const early: number[] = [];
  const late: number[] = [];
  for (let run = 0; run < RUNS; run++) firstRows.push(await firstRowsMs(session, page));
  const peakMiB = webProcessPeakMB(session.driverPid) ?? Number.NaN;
  const idle: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    early.push(await diagnosticsClickMs(session, page, 150));
    late.push(await diagnosticsClickMs(session, page, Math.round(serverMs)));
    idle.push(await diagnosticsClickMs(session, page, null));
  }
  return {
    rows,
    firstRowsMs: firstRows,
    peakMiB,
    serverMs,
    earlyClickMs: early,
    lateClickMs: late,
    idleClickMs: idle,
  };
}

function print(f: Figures): void {
  const list = (values: number[]) => values.map((v) => v.toFixed(0)).join(', ');
  console.log(
    `${String(f.rows).padStart(7)} rows x 6 columns: first rows drawn ${median(f.firstRowsMs).toFixed(0)} ms ` +
      `(median of ${list(f.firstRowsMs)}; the server alone answers in ${f.serverMs.toFixed(0)} ms), ` +
      `web process peak ${f.peakMiB.toFixed(0)} MiB, ` +
      `a click on "Diagnostics" answered in ${median(f.earlyClickMs).toFixed(0)} ms while the ` +
      `server works (${list(f.earlyClickMs)}), ${median(f.lateClickMs).toFixed(0)} ms as the reply ` +
      `arrives (${list(f.lateClickMs)}), ${median(f.idleClickMs).toFixed(0)} ms with nothing running`,
  );
}

const server = await startBenchServer(LARGE_ROWS);
let explorer: ExplorerSession | undefined;
try {
  console.log(
    `load average at start: ${loadavg()
      .map((n) => n.toFixed(1))
      .join(' ')}`,
  );
  console.log(`seeded ${LARGE_ROWS} EHRs in ${server.seedMs} ms`);
  explorer = await openExplorer(server.url, QUERY);
  const { session, page } = explorer;
  // The small run first, so the peak read after it is its own.
  print(await measure(server, session, page, SMALL_ROWS));
  print(await measure(server, session, page, LARGE_ROWS));
  console.log('target: first rows within 1500 ms, and the click answered while the rows load');
} finally {
  await explorer?.close();
  server.child.stdin?.end();
  await stop(server.child);
}
