// The whole road of a large JSON reply in the real program under Xvfb: from the click on
// "Run Query" in the AQL Explorer to the first record painted in the results table, beside the
// same web view's JSON.parse of the same body (its floor), in interleaved rounds, for 5, 20 and
// 50 MB and 20 MB with one non-ASCII character. Prints per size the medians, their ratio, the
// stage split from the page's own timestamps, the growth of the host's and the web process's
// peak memory over the body; then the longest delay of a click on a sidebar group while a 50 MB
// reply arrives and is drawn (from the page's event timestamps); then the cost of a small body
// on either side of the line below which a body travels inside the reply.
// Run: npx tsx tests/bench/replyRoad.ts [rounds, at least 5] (after building; VINTREL_BINARY picks
// the program).
import { loadavg } from 'node:os';
import type { FlowsPage } from '../e2e/flowsPage.ts';
import type { VintrelSession } from '../e2e/launch.ts';
import {
  groupHeader,
  openExplorer,
  runQueryReady,
  showResults,
  type ExplorerSession,
} from './explorerSession.ts';
import { median } from './median.ts';
import { startReplyRoadServer, type ReplyRoadServer } from './replyRoadServer.ts';
import { peakMB, residentMB, resetPeaks } from './webProcessMemory.ts';

const ROUNDS = Math.max(5, Number(process.argv[2] ?? 5));
const CLICK_ROUNDS = 3;
const MB = 1024 * 1024;
const QUERY = 'SELECT e/ehr_id/value AS ehr_id, e/note AS note FROM EHR e';
const WAIT_MS = 120_000;
const MAX_CLICKS = 400;
const HOST = 'vintrel';
const WEB = 'WebKitWebProces';

interface Variant {
  name: string;
  bytes: number;
  nonAscii: boolean;
}

const VARIANTS: Variant[] = [
  { name: '5 MB', bytes: 5 * MB, nonAscii: false },
  { name: '20 MB', bytes: 20 * MB, nonAscii: false },
  { name: '50 MB', bytes: 50 * MB, nonAscii: false },
  { name: '20 MB, one "é"', bytes: 20 * MB, nonAscii: true },
];

/**
 * A result set of about `bytes` bytes whose ids start with `tag`, so that each round's first
 * record is its own; with `nonAscii` one more row holds an "é". Runs in the bench and, as its
 * source, inside the page for the floor: it must use nothing from outside itself.
 */
function resultSetText(bytes: number, tag: string, nonAscii: boolean): string {
  const head =
    '{"meta":{"_type":"RESULTSET","_schema_version":"1.0.0"},"q":"SELECT e/ehr_id/value AS ehr_id, e/note AS note FROM EHR e",' +
    '"columns":[{"name":"ehr_id","path":"/ehr_id/value"},{"name":"note","path":"/note"}],"rows":[';
  const note = 'x'.repeat(150);
  const parts = [head];
  let size = head.length + 2;
  for (let i = 0; size < bytes; i++) {
    const piece = `${i > 0 ? ',' : ''}["${tag}-${String(i).padStart(8, '0')}-4000-8000-000000000000","${note}"]`;
    parts.push(piece);
    size += piece.length;
  }
  if (nonAscii) parts.push(`,["${tag}-\u00e9","x"]`);
  parts.push(']}');
  return parts.join('');
}

const firstRecord = (tag: string) => `${tag}-00000000`;

// The engine's JSON.parse of the same body, made as the page makes it: bytes decoded by a
// TextDecoder, so the string is of the same kind (Latin-1 or UTF-16) as the page's.
const FLOOR = `
  const resultSetText = ${resultSetText.toString()};
  const [bytes, tag, nonAscii] = arguments;
  const encoded = new TextEncoder().encode(resultSetText(bytes, tag, nonAscii));
  const text = new TextDecoder('utf-8', { ignoreBOM: true }).decode(encoded);
  const start = performance.now();
  const value = JSON.parse(text);
  const end = performance.now();
  return [end - start, value.rows.length];
`;

// Notes the click on "Run Query" (its event time) and the first frame after the new first record
// is in the table; clears the stage marks of the previous reply.
const WATCH = `
  const [record, waitMs] = arguments;
  const bench = (window.__roadBench = {});
  performance.clearMarks();
  const table = () => document.querySelector('[data-testid=data-table-scroll]');
  const run = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Run Query');
  run.addEventListener('click', (event) => {
    bench.clicked = event.timeStamp;
    const look = () => {
      if (performance.now() - bench.clicked > waitMs) return;
      if (table()?.textContent.includes(record)) requestAnimationFrame(() => (bench.painted = performance.now()));
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }, { capture: true, once: true });
`;

const STAGES = `
  const b = window.__roadBench;
  if (!b.painted) return null;
  const mark = (name) => performance.getEntriesByName('reply:' + name).at(-1);
  const reply = mark('reply');
  return {
    total: b.painted - b.clicked,
    transferMs: reply?.detail?.transferMs ?? NaN,
    reply: (reply?.startTime ?? NaN) - b.clicked,
    fetched: (mark('fetched')?.startTime ?? NaN) - b.clicked,
    decoded: (mark('decoded')?.startTime ?? NaN) - b.clicked,
    parsed: (mark('parsed')?.startTime ?? NaN) - b.clicked,
  };
`;

interface Stages {
  total: number;
  transferMs: number;
  reply: number;
  fetched: number;
  decoded: number;
  parsed: number;
}

interface Run extends Stages {
  floor: number;
}

interface Memory {
  hostMB: number | null;
  webMB: number | null;
  hostPeakMB: number | null;
  webPeakMB: number | null;
}

let round = 0;
const nextTag = () => `r${String(++round).padStart(4, '0')}`;

function growth(peak: number | null, before: number | null): number | null {
  return peak === null || before === null ? null : peak - before;
}

async function floorMs(session: VintrelSession, variant: Variant, tag: string): Promise<number> {
  const [ms] = await session.executeScript<[number, number]>(FLOOR, [
    variant.bytes,
    tag,
    variant.nonAscii,
  ]);
  return ms;
}

async function waitForPaint(session: VintrelSession, page: FlowsPage): Promise<Stages> {
  try {
    return await session.waitFor<Stages>(STAGES, WAIT_MS);
  } catch (error) {
    throw new Error(
      `the first record was not drawn; the page shows:\n${await page.textOf('main')}`,
      {
        cause: error,
      },
    );
  }
}

/** One reply from the click to its first record painted. */
async function reply(
  server: ReplyRoadServer,
  explorer: ExplorerSession,
  variant: Variant,
  tag: string,
): Promise<Stages> {
  const { session, page } = explorer;
  server.prepare(Buffer.from(resultSetText(variant.bytes, tag, variant.nonAscii)));
  await showResults(session, page);
  await session.executeScript(WATCH, [firstRecord(tag), WAIT_MS]);
  await page.clickButton('Run Query');
  const stages = await waitForPaint(session, page);
  await runQueryReady(page);
  return stages;
}

/** The floor, then the road, for the same body. */
async function quietRun(
  server: ReplyRoadServer,
  explorer: ExplorerSession,
  variant: Variant,
): Promise<Run> {
  const tag = nextTag();
  const floor = await floorMs(explorer.session, variant, tag);
  return { ...(await reply(server, explorer, variant, tag)), floor };
}

/**
 * The peaks of both processes for one reply in a program started for it alone, above their
 * resident size once its page is ready: earlier bodies' garbage is in no figure.
 */
async function memoryRun(server: ReplyRoadServer, variant: Variant): Promise<Memory> {
  const explorer = await openExplorer(server.url, QUERY);
  try {
    const group = explorer.session.driverPid;
    await showResults(explorer.session, explorer.page);
    resetPeaks(group, HOST);
    resetPeaks(group, WEB);
    const hostBefore = residentMB(group, HOST);
    const webBefore = residentMB(group, WEB);
    await reply(server, explorer, variant, nextTag());
    const hostPeakMB = peakMB(group, HOST);
    const webPeakMB = peakMB(group, WEB);
    return {
      hostMB: growth(hostPeakMB, hostBefore),
      webMB: growth(webPeakMB, webBefore),
      hostPeakMB,
      webPeakMB,
    };
  } finally {
    await explorer.close();
  }
}

// Each click on a sidebar group header: from the event's own time to the next frame after the
// page handled it.
const COUNT_CLICKS = `
  window.__clickDelays = [];
  if (!window.__clickWatch) {
    window.__clickWatch = true;
    document.addEventListener('click', (event) => {
      if (!event.target.closest?.('nav button[aria-expanded]')) return;
      const at = event.timeStamp;
      const handled = performance.timeOrigin + performance.now();
      requestAnimationFrame(() => window.__clickDelays.push([performance.now() - at, at, handled]));
    }, { capture: true });
  }
`;

interface ClickedRun {
  delays: number[];
  /** Where the slowest click fell: ms after "Run Query", beside the stages' ends. */
  worst: string;
  /** Each click: its event's time after "Run Query", and when the page's handler ran (epoch ms). */
  clicks: [at: number, handled: number][];
}

// The delays, and the slowest click's time beside the ends of the stages, all from the click on
// "Run Query".
const CLICKS_SEEN = `
  const b = window.__roadBench;
  const clicks = window.__clickDelays;
  const mark = (name) => Math.round((performance.getEntriesByName('reply:' + name).at(-1)?.startTime ?? NaN) - b.clicked);
  const [delay, at] = clicks.reduce((a, c) => (c[0] > a[0] ? c : a), [0, b.clicked]);
  return {
    delays: clicks.map((c) => c[0]),
    clicks: clicks.map((c) => [c[1] - b.clicked, c[2]]),
    worst: 'slowest click ' + Math.round(delay) + ' ms, sent at +' + Math.round(at - b.clicked) +
      ' ms; reply +' + mark('reply') + ', fetched +' + mark('fetched') + ', decoded +' +
      mark('decoded') + ', parsed +' + mark('parsed') + ', painted +' + Math.round(b.painted - b.clicked),
  };
`;

/** Clicks a group header from "Run Query" until the first record is drawn; the clicks' delays. */
async function clickedRun(
  server: ReplyRoadServer,
  explorer: ExplorerSession,
  variant: Variant,
): Promise<ClickedRun & { sent: number[] }> {
  const { session, page } = explorer;
  const tag = nextTag();
  server.prepare(Buffer.from(resultSetText(variant.bytes, tag, variant.nonAscii)));
  await showResults(session, page);
  const header = await groupHeader(session, page);
  await session.executeScript(COUNT_CLICKS);
  await session.executeScript(WATCH, [firstRecord(tag), WAIT_MS]);
  await page.clickButton('Run Query');
  const sent: number[] = [];
  for (let i = 0; i < MAX_CLICKS; i++) {
    sent.push(performance.timeOrigin + performance.now());
    await session.click(header);
    if (await session.executeScript<boolean>('return !!window.__roadBench.painted')) break;
  }
  await runQueryReady(page);
  return { ...(await session.executeScript<ClickedRun>(CLICKS_SEEN)), sent };
}

/**
 * Each click as "+event time: WebDriver's send to the page's handler / event time to frame", so a
 * click held before the page could stamp it (the host's thread busy) shows too; both sides read
 * the machine's one clock.
 */
function clickTimeline({ clicks, delays, sent }: ClickedRun & { sent: number[] }): string {
  if (clicks.length !== sent.length) return `(${sent.length} sent, ${clicks.length} seen)`;
  return clicks
    .map(([at, handled], i) => `+${Math.round(at)}: ${ms(handled - sent[i]!)}/${ms(delays[i]!)}`)
    .join(', ');
}

// Small bodies on both sides of the line: the reply alone (body inside it) against the reply and
// the fetch of the held body, called as the page calls them.
const SMALL = `
  const done = arguments[arguments.length - 1];
  const [url, times] = arguments;
  const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  (async () => {
    const spent = [];
    let held = false;
    for (let i = 0; i < times; i++) {
      const start = performance.now();
      const reply = await window.webkit.messageHandlers.vintrel.postMessage({
        cmd: 'api_request', args: { request: { method: 'GET', url, headers: {} } } });
      let text = reply.value.body;
      if (reply.value.heldBody) {
        held = true;
        const { id, bytes } = reply.value.heldBody;
        text = '';
        for (let from = 0; from === 0 || from < bytes; ) {
          const response = await fetch('/reply-body/' + id + '/' + from);
          const slice = await response.arrayBuffer();
          if (!response.ok || slice.byteLength === 0) throw new Error('status ' + response.status);
          text += decoder.decode(slice, { stream: true });
          from += slice.byteLength;
        }
        text += decoder.decode();
      }
      JSON.parse(text);
      spent.push(performance.now() - start);
    }
    spent.sort((a, b) => a - b);
    done([spent[Math.floor(spent.length / 2)], held]);
  })().catch((error) => done([NaN, String(error)]));
`;

async function smallBodies(server: ReplyRoadServer, session: VintrelSession): Promise<string[]> {
  const lines: string[] = [];
  for (const bytes of [16 * 1024, 60 * 1024, 70 * 1024, 256 * 1024, 1024 * 1024]) {
    server.prepare(Buffer.from(resultSetText(bytes, nextTag(), false)));
    const [ms, held] = await session.executeAsyncScript<[number | null, boolean | string]>(SMALL, [
      `${server.url}/query/aql`,
      15,
    ]);
    if (ms === null) throw new Error(`a small body of ${bytes} bytes failed: ${String(held)}`);
    lines.push(
      `  ${(bytes / 1024).toFixed(0)} KB: ${ms.toFixed(2)} ms from command to value (median of 15), ` +
        `body ${held ? 'held and fetched' : 'inside the reply'}`,
    );
  }
  return lines;
}

const ms = (value: number) => `${value.toFixed(0)} ms`;
const mid = (runs: Run[], pick: (run: Run) => number) => median(runs.map(pick));
function memoryLine(variant: Variant, memory: Memory): string {
  const bodyMB = variant.bytes / MB;
  const times = (value: number | null, peak: number | null) =>
    value === null
      ? '?'
      : `${value} MB = ${(value / bodyMB).toFixed(1)}x the body (peak ${peak} MB)`;
  return (
    `${variant.name}, in a program started for it: peak memory above its size before the reply: ` +
    `host ${times(memory.hostMB, memory.hostPeakMB)} (target ≤ 3x), ` +
    `web process ${times(memory.webMB, memory.webPeakMB)} (target ≤ 8x)`
  );
}

function report(variant: Variant, runs: Run[]): string[] {
  const total = mid(runs, (r) => r.total);
  const floor = mid(runs, (r) => r.floor);
  const transfer = mid(runs, (r) => r.transferMs);
  return [
    `${variant.name} (median of ${runs.length}): Submit → first record painted ${ms(total)}, ` +
      `JSON.parse of the body in the same web view ${ms(floor)}, ratio ${(total / floor).toFixed(2)}x (target ≤ 2.5x)`,
    `  stages: host transfer ${ms(transfer)}, channel ${ms(mid(runs, (r) => r.reply - r.transferMs))}, ` +
      `body fetch ${ms(mid(runs, (r) => r.fetched - r.reply))}, decode ${ms(mid(runs, (r) => r.decoded - r.fetched))}, ` +
      `parse ${ms(mid(runs, (r) => r.parsed - r.decoded))}, draw ${ms(mid(runs, (r) => r.total - r.parsed))}`,
    `  each run: ${runs.map((r) => `${ms(r.total)}/${ms(r.floor)}`).join(', ')} (road/floor)`,
  ];
}

const server = await startReplyRoadServer();
let explorer: ExplorerSession | undefined;
const load = () =>
  loadavg()
    .map((n) => n.toFixed(1))
    .join(' ');
try {
  console.log(`load average at start: ${load()}`);
  explorer = await openExplorer(server.url, QUERY);
  const runs = new Map<Variant, Run[]>(VARIANTS.map((v) => [v, []]));
  // One warm-up reply, then the rounds: every size once per round, floor and road side by side.
  await quietRun(server, explorer, VARIANTS[0]!);
  for (let r = 0; r < ROUNDS; r++) {
    for (const variant of VARIANTS)
      runs.get(variant)!.push(await quietRun(server, explorer, variant));
  }
  console.log(
    'The whole road in the program: host transfer (the client’s own time on the wire), channel ' +
      '(click to the reply in the page, less the transfer), body fetch, decode, parse, draw.',
  );
  for (const variant of VARIANTS)
    for (const line of report(variant, runs.get(variant)!)) console.log(line);

  for (const variant of VARIANTS)
    console.log(memoryLine(variant, await memoryRun(server, variant)));

  const fifty = VARIANTS[2]!;
  const delays: number[] = [];
  const all: number[] = [];
  for (let r = 0; r < CLICK_ROUNDS; r++) {
    const clicked = await clickedRun(server, explorer, fifty);
    const { delays: run, worst } = clicked;
    delays.push(Math.max(...run));
    all.push(...run);
    console.log(
      `clicks on a sidebar group while a 50 MB reply arrives and is drawn, run ${r + 1}: ${run.length} clicks, ` +
        `longest ${ms(Math.max(...run))}, median ${ms(median(run))} (event time to next frame); ${worst}`,
    );
    console.log(
      `  each click, +event time: send to handler/event to frame: ${clickTimeline(clicked)}`,
    );
  }
  console.log(
    `longest click delay: ${ms(Math.max(...all))} over all ${all.length} clicks; median of the ` +
      `runs' longest ${ms(median(delays))} (target ≤ 100 ms)`,
  );

  console.log(
    'small bodies around the line (64 KiB as written) below which a body travels inside the reply:',
  );
  for (const line of await smallBodies(server, explorer.session)) console.log(line);
  console.log(`load average at end: ${load()}`);
} finally {
  await explorer?.close();
  await server.stop();
}
