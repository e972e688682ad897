// A JSON reply over the page's bound in the real program: the host keeps it aside on disk and the
// response panel offers to save it. For a 100 MB result set, announced with Content-Length and
// sent chunked without it, prints per run the time from "Run Query" to the kept-reply line, the
// host's and the web process's peak memory, and how long clicks on a sidebar group take while
// the reply is received and kept (worst and median), sent as fast as the host takes it and at a
// pace that spreads it over 4 s; then the medians over the runs.
// Run: npx tsx tests/bench/keptReply.ts [runs] (after building; VINTREL_BINARY picks the program,
// BENCH_KEPT_BYTES the body size).
import { loadavg } from 'node:os';
import type { FlowsPage } from '../e2e/flowsPage.ts';
import type { VintrelSession } from '../e2e/launch.ts';
import { sleep } from '../tools/processes.ts';
import { groupHeader, openExplorer, showResults, type ExplorerSession } from './explorerSession.ts';
import { startKeptReplyServer, type Framing, type KeptReplyServer } from './keptReplyServer.ts';
import { median } from './median.ts';
import { peakMB, residentMB, resetPeaks } from './webProcessMemory.ts';

const RUNS = Math.max(1, Number(process.argv[2] ?? 3));
const BODY_BYTES = Number(process.env.BENCH_KEPT_BYTES ?? 100 * 1024 * 1024);
const QUERY = 'SELECT e/ehr_id/value AS ehr_id, e/note AS note FROM EHR e';
const REPLY_WAIT_MS = 120_000;
const MAX_CLICKS = 400;
// The paced transfer lasts about this long, so that clicks fall all through it.
const PACED_MS = 4000;
const HOST = 'vintrel';
const WEB = 'WebKitWebProces';

// The kept-reply line of this run: the panel draws a new notice for every kept body, so the one
// of the previous run is marked and left out.
const NEW_NOTICE = `[...document.querySelectorAll('[data-testid=kept-response]:not([data-bench-old])')]
  .some((n) => n.textContent.includes('The response is too large to show here'))`;
const MARK_OLD_NOTICES = `document.querySelectorAll('[data-testid=kept-response]')
  .forEach((n) => n.setAttribute('data-bench-old', ''));`;

// Notes the time of the click on "Run Query" and of the first frame that shows the new line.
const WATCH_LINE = `
  ${MARK_OLD_NOTICES}
  const bench = (window.__keptBench = {});
  const run = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Run Query');
  run.addEventListener('click', () => {
    bench.clicked = performance.now();
    const look = () => {
      if (performance.now() - bench.clicked > ${REPLY_WAIT_MS}) return;
      if (${NEW_NOTICE}) requestAnimationFrame(() => (bench.shown = performance.now()));
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }, { capture: true, once: true });
`;

// Counts the clicks on the sidebar's group headers that the page has handled and drawn the next
// frame after. A header stays where it is whatever the view shows, so no click misses it.
const COUNT_CLICKS = `
  if (!window.__clicksServed) {
    window.__clicksServed = 0;
    document.addEventListener('click', (event) => {
      if (!event.target.closest?.('nav button[aria-expanded]')) return;
      requestAnimationFrame(() => window.__clicksServed++);
    }, { capture: true });
  }
`;
const CLICKS_SERVED = 'return window.__clicksServed';

/** From sending a click on the element to the next frame after the page handled it, in ms. */
async function clickMs(session: VintrelSession, element: string): Promise<number> {
  const before = await session.executeScript<number>(CLICKS_SERVED);
  const sent = performance.now();
  await session.click(element);
  while ((await session.executeScript<number>(CLICKS_SERVED)) === before) {
    if (performance.now() - sent > REPLY_WAIT_MS)
      throw new Error(`a click was not served within ${REPLY_WAIT_MS} ms`);
    await sleep(2);
  }
  return performance.now() - sent;
}

interface Memory {
  webPeakMB: number | null;
  hostPeakMB: number | null;
  webBeforeMB: number | null;
  hostBeforeMB: number | null;
}

interface Run extends Memory {
  lineMs: number;
  /** Clicks while the reply comes as fast as the host takes it, and while it comes at a pace. */
  fullSpeedClickMs: number[];
  pacedClickMs: number[];
}

/** A quiet run: the time to the line and the peaks, with no other input meanwhile. */
async function quietRun(
  session: VintrelSession,
  page: FlowsPage,
): Promise<Memory & { lineMs: number }> {
  await showResults(session, page);
  const group = session.driverPid;
  resetPeaks(group, HOST);
  resetPeaks(group, WEB);
  const webBeforeMB = residentMB(group, WEB);
  const hostBeforeMB = residentMB(group, HOST);
  await session.executeScript(WATCH_LINE);
  await page.clickButton('Run Query');
  let lineMs: number;
  try {
    lineMs = await session.waitFor<number>(
      'const b = window.__keptBench; return b.shown ? b.shown - b.clicked : 0',
      REPLY_WAIT_MS,
    );
  } catch (error) {
    const seen = await page.textOf('main');
    throw new Error(`the kept-reply line was not shown; the page shows:\n${seen}`, {
      cause: error,
    });
  }
  return {
    lineMs,
    webPeakMB: peakMB(group, WEB),
    hostPeakMB: peakMB(group, HOST),
    webBeforeMB,
    hostBeforeMB,
  };
}

/**
 * Clicks the "EHR" group header from "Run Query" until the new line is shown; answers each click's
 * time: all were sent while the reply was on its way, being kept or being shown.
 */
async function clickedRun(session: VintrelSession, page: FlowsPage): Promise<number[]> {
  await showResults(session, page);
  await session.executeScript(MARK_OLD_NOTICES);
  const header = await groupHeader(session, page);
  await page.clickButton('Run Query');
  const times: number[] = [];
  for (let i = 0; i < MAX_CLICKS; i++) {
    times.push(await clickMs(session, header));
    if (await session.executeScript<boolean>(`return ${NEW_NOTICE}`)) return times;
  }
  throw new Error(`the kept-reply line was not shown after ${MAX_CLICKS} clicks`);
}

/** Clicks on the header with nothing running: the driver's own round trips. */
async function idleClicksMs(session: VintrelSession, page: FlowsPage): Promise<number[]> {
  await showResults(session, page);
  const header = await groupHeader(session, page);
  const times: number[] = [];
  for (let i = 0; i < 10; i++) times.push(await clickMs(session, header));
  return times;
}

const ms = (value: number) => `${value.toFixed(0)} ms`;
const mb = (value: number | null) => (value === null ? '? MB' : `${value} MB`);

const clicks = (times: number[]) =>
  `${times.length} clicks, worst ${ms(Math.max(...times))}, median ${ms(median(times))}`;
const memory = (peak: number | null, before: number | null) => `${mb(peak)} (${mb(before)} before)`;

function runLine(framing: Framing, bytes: number, n: number, run: Run): string {
  return (
    `${framing} run ${n}: body ${(bytes / 1024 / 1024).toFixed(0)} MB (${bytes} bytes); ` +
    `kept-reply line ${ms(run.lineMs)} after "Run Query"; ` +
    `at full speed ${clicks(run.fullSpeedClickMs)}; ` +
    `over a ${PACED_MS / 1000} s transfer ${clicks(run.pacedClickMs)}; peak memory: ` +
    `web process ${memory(run.webPeakMB, run.webBeforeMB)}, ` +
    `host ${memory(run.hostPeakMB, run.hostBeforeMB)}`
  );
}

function medianLine(framing: Framing, bytes: number, runs: Run[]): string {
  const of = (pick: (run: Run) => number | null) => {
    const known = runs.map(pick).filter((v): v is number => v !== null);
    return known.length > 0 ? median(known) : null;
  };
  const worst = (pick: (run: Run) => number[]) => ms(median(runs.map((r) => Math.max(...pick(r)))));
  const middle = (pick: (run: Run) => number[]) => ms(median(runs.map((r) => median(pick(r)))));
  return (
    `${framing} median of ${runs.length}: body ${(bytes / 1024 / 1024).toFixed(0)} MB; ` +
    `kept-reply line ${ms(median(runs.map((r) => r.lineMs)))}; ` +
    `clicks at full speed worst ${worst((r) => r.fullSpeedClickMs)}, median ${middle((r) => r.fullSpeedClickMs)}; ` +
    `over a ${PACED_MS / 1000} s transfer worst ${worst((r) => r.pacedClickMs)}, median ${middle((r) => r.pacedClickMs)}; ` +
    `peak memory: web process ${mb(of((r) => r.webPeakMB))}, host ${mb(of((r) => r.hostPeakMB))}`
  );
}

async function measure(
  server: KeptReplyServer,
  session: VintrelSession,
  page: FlowsPage,
  framing: Framing,
): Promise<void> {
  server.framing = framing;
  const runs: Run[] = [];
  for (let n = 1; n <= RUNS; n++) {
    server.pace = null;
    const quiet = await quietRun(session, page);
    const fullSpeedClickMs = await clickedRun(session, page);
    server.pace = server.bytes / (PACED_MS / 1000);
    const pacedClickMs = await clickedRun(session, page);
    const run = { ...quiet, fullSpeedClickMs, pacedClickMs };
    console.log(runLine(framing, server.bytes, n, run));
    runs.push(run);
  }
  console.log(medianLine(framing, server.bytes, runs));
}

const server = await startKeptReplyServer(BODY_BYTES);
let explorer: ExplorerSession | undefined;
try {
  console.log(
    `load average at start: ${loadavg()
      .map((n) => n.toFixed(1))
      .join(' ')}`,
  );
  explorer = await openExplorer(server.url, QUERY);
  const { session, page } = explorer;
  await session.executeScript(COUNT_CLICKS);
  const idle = await idleClicksMs(session, page);
  console.log(
    `clicks with nothing running: worst ${ms(Math.max(...idle))}, median ${ms(median(idle))}`,
  );
  await measure(server, session, page, 'announced');
  await measure(server, session, page, 'chunked');
  console.log('target: the line shown, and every click served within 100 ms');
} finally {
  await explorer?.close();
  await server.stop();
}
