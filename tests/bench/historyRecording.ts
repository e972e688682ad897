// Recording a large upload in a full history, and choosing a large entry in Request History, in
// the real program under Xvfb. The road: 99 entries in the history (seeded through the page's
// storage), a 3.6 MB template uploaded, once where it fits after older entries give way (Latin-1
// text, counted at a byte a character), once more so with a dash in the history's oldest entry
// (read back, every entry is held at two bytes a character until it is narrowed), and once where
// it cannot fit even alone (with dashes, counted at two); the longest pause of the page from the
// click on "Upload" to the frame after the reply shows, seen by a page-side probe as the largest
// gap between its timer and animation-frame callbacks. The floor: the same upload with an empty
// history. Interleaved rounds, medians. Then, in Request History with the 1.9 MB template's upload
// among small entries, the cost of a click on the large entry beside a click on a small one, from
// the click event to the next frame drawn, and the height of the record each shows.
// Run: npx tsx tests/bench/historyRecording.ts [rounds, at least 3] (after building; it starts its
// own Xvfb; VINTREL_BINARY picks the program).
import { rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { SEED_EHRS } from '../cdr/seed.ts';
import { startCdrServer, type CdrServer } from '../cdr/server.ts';
import { FlowsPage } from '../e2e/flowsPage.ts';
import { largeTemplateXml } from '../e2e/largeTemplate.ts';
import { launchVintrel, makeDataDir, type VintrelSession } from '../e2e/launch.ts';
import { median } from './median.ts';

const ROUNDS = Math.max(3, Number(process.argv[2] ?? 5));
const CLICKS = 7;
const HISTORY_KEY = 'mostrand-gui:request-history';
const UPLOAD_CHARS = 3_600_000;
const SELECTED_CHARS = 1_900_000;
const SEEDED = 99;
// Compositions of about 20 KB: 99 of them and the Latin-1 upload are more than the 5 MiB.
const SEEDED_BODY_CHARS = 20_000;
const WAIT_MS = 120_000;
const FORM_NOTE = 'form p[role=status]';

interface Case {
  name: string;
  beyondLatin1: boolean;
  // The history's oldest entry holds a dash: read back, every entry is held at two bytes a
  // character.
  dashedOldest?: boolean;
}

const CASES: Case[] = [
  { name: 'fits once older entries give way (Latin-1, 3.6 MB counted)', beyondLatin1: false },
  {
    name: 'fits once older entries give way, the oldest holding a dash (Latin-1, 3.6 MB counted)',
    beyondLatin1: false,
    dashedOldest: true,
  },
  { name: 'cannot fit even alone (with dashes, 7.2 MB counted)', beyondLatin1: true },
];

function seededHistory(serverUrl: string, count: number, dashedOldest = false): string {
  const composition = (name: string) =>
    JSON.stringify({
      _type: 'COMPOSITION',
      name: { value: name },
      content: [{ _type: 'OBSERVATION', note: 'x'.repeat(SEEDED_BODY_CHARS) }],
    });
  const entries = Array.from({ length: count }, (_, i) => ({
    method: 'POST',
    url: `${serverUrl}/mostrand/rest/openehr/v1/ehr/${SEED_EHRS.alice.ehrId}/composition`,
    headers: {
      Accept: 'application/json',
      'Content-Type': 'application/json',
      Authorization: 'Basic <redacted>',
    },
    body: composition(dashedOldest && i === count - 1 ? 'Vital signs – seated' : 'Vital signs'),
    requestedAt: new Date(Date.UTC(2026, 0, 1, 10, 0, i)).toISOString(),
    durationMs: 40,
    status: 201,
    id: `seeded-${i}`,
  }));
  return JSON.stringify(entries);
}

// Resolves once the page has drawn frames for 400 ms without a gap over 50 ms (the editor has
// taken its text), or after 30 s, answering the last gap seen.
const QUIET = `
  const done = arguments[arguments.length - 1];
  const started = performance.now();
  let last = started;
  let calmSince = started;
  const frame = () => {
    const now = performance.now();
    if (now - last > 50) calmSince = now;
    last = now;
    if (now - calmSince >= 400 || now - started > 30000) done(now - calmSince);
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
`;

// From the click on "Upload" (its event time) until the frame after the button reads "Upload"
// again (the reply is shown): the largest gap between the probe's callbacks, a timer every 4 ms
// and every animation frame, and all gaps over 50 ms together (the page held in several spells).
const PAUSE_PROBE = `
  const [waitMs] = arguments;
  const HELD_MS = 50;
  const probe = (window.__pauseProbe = { longest: 0, held: 0, done: false });
  const button = [...document.querySelectorAll('main form button')].find((b) => b.textContent.trim() === 'Upload');
  button.addEventListener('click', (event) => {
    const clicked = event.timeStamp;
    let last = clicked;
    let busy = false;
    let shown = false;
    const tick = () => {
      const now = performance.now();
      probe.longest = Math.max(probe.longest, now - last);
      if (now - last > HELD_MS) probe.held += now - last;
      last = now;
      return now;
    };
    const watch = new MutationObserver(() => {
      const label = button.textContent.trim();
      if (label === 'Uploading...') busy = true;
      else if (busy && label === 'Upload') shown = true;
    });
    watch.observe(button, { childList: true, subtree: true, characterData: true });
    const timer = () => {
      tick();
      if (!probe.done) setTimeout(timer, 4);
    };
    const frame = () => {
      const now = tick();
      if (shown || now - clicked > waitMs) {
        watch.disconnect();
        probe.total = now - clicked;
        probe.timedOut = !shown;
        probe.done = true;
      } else requestAnimationFrame(frame);
    };
    setTimeout(timer, 4);
    requestAnimationFrame(frame);
  }, { capture: true, once: true });
`;

interface Pause {
  longest: number;
  held: number;
  total: number;
  note: string;
}

let templates = 0;

async function upload(
  session: VintrelSession,
  page: FlowsPage,
  history: string,
  beyondLatin1: boolean,
): Promise<Pause> {
  await session.executeScript('localStorage.setItem(arguments[0], arguments[1])', [
    HISTORY_KEY,
    history,
  ]);
  const xml = largeTemplateXml(`Vintrel bench ${++templates}`, UPLOAD_CHARS, beyondLatin1);
  await session.executeScript(
    `const area = document.querySelector('main textarea');
     const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
     setValue.call(area, arguments[0]);
     area.dispatchEvent(new Event('input', { bubbles: true }));`,
    [xml],
  );
  await page.waitUntil(
    'return document.querySelector("main textarea")?.value.length === arguments[0]',
    [xml.length],
    60_000,
  );
  await session.executeAsyncScript(QUIET);
  await session.executeScript(PAUSE_PROBE, [WAIT_MS]);
  await page.clickButton('Upload');
  const seen = await session.waitFor<{
    longest: number;
    held: number;
    total: number;
    timedOut: boolean;
  }>('const p = window.__pauseProbe; return p.done ? p : null', WAIT_MS + 10_000);
  if (seen.timedOut)
    throw new Error(`no reply within ${WAIT_MS} ms:\n${await page.textOf('main')}`);
  const note = await session.executeScript<string>(
    'return document.querySelector(arguments[0])?.textContent ?? ""',
    [FORM_NOTE],
  );
  return { longest: seen.longest, held: seen.held, total: seen.total, note };
}

// Each click on a row of the history list: from its event time to the next frame drawn after it
// was handled (a timer queued from that frame's callback runs once the frame is drawn).
const CLICK_WATCH = `
  window.__rowClicks = [];
  document.addEventListener('click', (event) => {
    if (!event.target.closest?.('main ul li button')) return;
    const at = event.timeStamp;
    requestAnimationFrame(() => setTimeout(() => window.__rowClicks.push(performance.now() - at), 0));
  }, { capture: true });
`;

// The height of the card holding the selected entry's record, and the window's.
const RECORD_HEIGHT = `
  const replay = [...document.querySelectorAll('main button')].find((b) => /^(Replay|Replaying\\.\\.\\.)$/.test(b.textContent.trim()));
  return [Math.round(replay.closest('section').getBoundingClientRect().height), innerHeight];
`;

interface Clicks {
  large: number[];
  small: number[];
  largeRecord: number;
  smallRecord: number;
  window: number;
}

async function clickCosts(
  server: CdrServer,
  session: VintrelSession,
  page: FlowsPage,
): Promise<Clicks> {
  const xml = largeTemplateXml('Vintrel bench selected', SELECTED_CHARS);
  const [composition] = JSON.parse(seededHistory(server.url, 1)) as Record<string, unknown>[];
  const entries = [
    {
      ...composition,
      method: 'GET',
      url: `${server.url}/mostrand/rest/openehr/v1/ehr/${SEED_EHRS.alice.ehrId}/ehr_status`,
      body: undefined,
      status: 200,
      id: 'status',
    },
    { ...composition, id: 'composition' },
    {
      method: 'POST',
      url: `${server.url}/mostrand/rest/openehr/v1/definition/template/adl1.4`,
      headers: { Accept: 'application/xml', 'Content-Type': 'application/xml' },
      body: xml,
      requestedAt: '2026-01-01T09:00:00.000Z',
      durationMs: 900,
      status: 201,
      id: 'large',
    },
  ];
  await session.executeScript('localStorage.setItem(arguments[0], arguments[1])', [
    HISTORY_KEY,
    JSON.stringify(entries),
  ]);
  await page.open('Main Menu', 'Request History');
  await page.waitForText(`${entries.length} requests`);
  await session.executeScript(CLICK_WATCH);
  const largeRow = await page.locate('main ul li button', 'adl1.4', false);
  const smallRow = await page.locate('main ul li button', '/composition', false);
  const clicks: Clicks = { large: [], small: [], largeRecord: 0, smallRecord: 0, window: 0 };
  const clickRow = async (css: string): Promise<number> => {
    const before = await session.executeScript<number>('return window.__rowClicks.length');
    await session.click(await session.findElement(css));
    const delay = await session.waitFor<number | null>(
      'return window.__rowClicks.length > arguments[0] ? window.__rowClicks.at(-1) : null',
      30_000,
      [before],
    );
    await session.executeAsyncScript(QUIET);
    return delay!;
  };
  // One of each first, unmeasured: the first draw of the view's parts.
  await clickRow(largeRow);
  await clickRow(smallRow);
  for (let i = 0; i < CLICKS; i++) {
    clicks.small.push(await clickRow(smallRow));
    [clicks.smallRecord] = await session.executeScript<[number, number]>(RECORD_HEIGHT);
    clicks.large.push(await clickRow(largeRow));
    [clicks.largeRecord, clicks.window] =
      await session.executeScript<[number, number]>(RECORD_HEIGHT);
  }
  return clicks;
}

const ms = (value: number) => `${value.toFixed(0)} ms`;
const load = () =>
  loadavg()
    .map((n) => n.toFixed(1))
    .join(' ');

const server = await startCdrServer();
const dataDir = makeDataDir();
let session: VintrelSession | undefined;
try {
  console.log(`load average at start: ${load()}`);
  session = await launchVintrel({ dataDir, timeoutMs: 60_000 });
  const page = new FlowsPage(session);
  await page.waitForText('Dashboard', 30_000);
  await page.saveConnection('Bench CDR', server.url, server.username, server.password);
  await page.open('ADL 1.4 TEMPLATE', 'Upload a template');
  const full = seededHistory(server.url, SEEDED);
  const dashed = seededHistory(server.url, SEEDED, true);
  console.log(
    `history seeded with ${SEEDED} entries, ${(full.length / 1e6).toFixed(2)} MB of text; ` +
      `uploads of ${(UPLOAD_CHARS / 1e6).toFixed(1)} MB`,
  );

  const road = new Map<Case, Pause[]>(CASES.map((c) => [c, []]));
  const floor = new Map<Case, Pause[]>(CASES.map((c) => [c, []]));
  // A warm-up upload, then the rounds; road and floor swap places each round.
  await upload(session, page, '[]', false);
  for (let r = 0; r < ROUNDS; r++) {
    for (const c of CASES) {
      const runs: [Map<Case, Pause[]>, string][] = [
        [road, c.dashedOldest ? dashed : full],
        [floor, '[]'],
      ];
      if (r % 2 === 1) runs.reverse();
      for (const [into, history] of runs)
        into.get(c)!.push(await upload(session, page, history, c.beyondLatin1));
    }
    const line = CASES.map((c) => {
      const [full, empty] = [road.get(c)!.at(-1)!, floor.get(c)!.at(-1)!];
      return `${ms(full.longest)}/${ms(empty.longest)} (held ${ms(full.held)}/${ms(empty.held)})`;
    }).join(', ');
    console.log(`round ${r + 1}: longest pause, full/empty history: ${line}`);
  }
  console.log(
    'Longest pause of the page from the click on Upload to the frame after the reply shows ' +
      `(median of ${ROUNDS}), with ${SEEDED} entries in the history beside an empty history:`,
  );
  for (const c of CASES) {
    const roadRuns = road.get(c)!;
    const floorRuns = floor.get(c)!;
    const longest = median(roadRuns.map((p) => p.longest));
    const empty = median(floorRuns.map((p) => p.longest));
    console.log(
      `  ${c.name}: ${ms(longest)} beside ${ms(empty)}, ${ms(longest - empty)} more; ` +
        `held in all (gaps over 50 ms) ${ms(median(roadRuns.map((p) => p.held)))} beside ` +
        `${ms(median(floorRuns.map((p) => p.held)))}; click to reply shown ` +
        `${ms(median(roadRuns.map((p) => p.total)))} beside ${ms(median(floorRuns.map((p) => p.total)))}`,
    );
    console.log(
      `    each run (full/empty): ${roadRuns.map((p, i) => `${ms(p.longest)}/${ms(floorRuns[i]!.longest)}`).join(', ')}`,
    );
    console.log(`    the history said: "${roadRuns[0]!.note}" / "${floorRuns[0]!.note}"`);
  }
  console.log(`  target: within a few hundred ms of the empty history`);

  const clicks = await clickCosts(server, session, page);
  console.log(
    `Request History, a click on an entry to the next frame drawn (median of ${CLICKS}, ` +
      `interleaved): the ${(SELECTED_CHARS / 1e6).toFixed(1)} MB upload ${ms(median(clicks.large))} ` +
      `beside a 20 KB composition ${ms(median(clicks.small))}`,
  );
  console.log(
    `  each click (large/small): ${clicks.large.map((l, i) => `${ms(l)}/${ms(clicks.small[i]!)}`).join(', ')}`,
  );
  console.log(
    `  the record's card: ${clicks.largeRecord} px tall with the large entry, ` +
      `${clicks.smallRecord} px with the small one, in a window ${clicks.window} px tall`,
  );
  console.log(`load average at end: ${load()}`);
} finally {
  await session?.close();
  await server.stop();
  rmSync(dataDir, { recursive: true, force: true });
}
