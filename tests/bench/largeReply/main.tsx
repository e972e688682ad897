// Large-reply bench page: for each body size, the engine's own JSON.parse of the body beside the
// time from the reply's text to the response panel's first painted screen (the panel already on
// screen, as in a view: its first paint of the card is not the reply's), as a table (a list of
// records) and in the code viewer (an object), rounds interleaved so both see the same machine.
// Then the largest size: the longest wait of a click while the panel takes the reply and the
// code viewer writes the rest of the indented text.
import { reportBench } from '../benchPage';
import { median } from '../median';
import { makeJsonText } from '../highlightWorkload';
import { frame, panelFirstScreen, viewerComplete } from '../panelFirstScreen';
import type { LargeReplyFigures, SizeFigures } from '../largeReplyFigures';
import './bench.css';

declare const __REPLY_SIZES_MB__: number[];
declare const __STALL_SIZE_MB__: number;

const ROUNDS = 3;
const stage = document.getElementById('stage') as HTMLElement;

function parseTime(body: string): number {
  const start = performance.now();
  const value: unknown = JSON.parse(body);
  const ms = performance.now() - start;
  if (value === undefined) throw new Error('nothing read');
  return ms;
}

async function sizeFigures(megabytes: number): Promise<SizeFigures> {
  const records = makeJsonText(megabytes * 1e6);
  const object = `{"items":${records}}`;
  const parse: number[] = [];
  const table: number[] = [];
  const viewer: number[] = [];
  const tableWithPanel: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    parse.push(parseTime(records));
    table.push(await panelFirstScreen(stage, records, 'tr[data-row-index]'));
    viewer.push(await panelFirstScreen(stage, object, '[data-line-index]'));
    tableWithPanel.push(await panelFirstScreen(stage, records, 'tr[data-row-index]', false));
  }
  return {
    megabytes: Math.round(records.length / 1e5) / 10,
    parseMs: Math.round(median(parse)),
    tableMs: Math.round(median(table)),
    viewerMs: Math.round(median(viewer)),
    tableWithPanelMs: Math.round(median(tableWithPanel)),
  };
}

// A timer asks every 10 ms to be run; its longest lateness is how long a click would have waited.
async function longestStall(megabytes: number): Promise<number> {
  const body = `{"items":${makeJsonText(megabytes * 1e6)}}`;
  let longest = 0;
  let last = performance.now();
  const probe = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last - 10);
    last = now;
  }, 10);
  try {
    await frame();
    last = performance.now();
    await panelFirstScreen(stage, body, '[data-line-index]', true, viewerComplete);
    await new Promise((done) => setTimeout(done, 50));
  } finally {
    clearInterval(probe);
  }
  return Math.round(longest);
}

// A small reply's first screen is the drawing alone: the two frames and one screen of rows or
// lines, whatever the body's size.
async function drawingFloor(): Promise<LargeReplyFigures['floor']> {
  const records = makeJsonText(0.1e6);
  const table: number[] = [];
  const viewer: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    table.push(await panelFirstScreen(stage, records, 'tr[data-row-index]'));
    viewer.push(await panelFirstScreen(stage, `{"items":${records}}`, '[data-line-index]'));
  }
  return { tableMs: Math.round(median(table)), viewerMs: Math.round(median(viewer)) };
}

reportBench(async (): Promise<LargeReplyFigures> => {
  const floor = await drawingFloor();
  const sizes: SizeFigures[] = [];
  for (const megabytes of __REPLY_SIZES_MB__) sizes.push(await sizeFigures(megabytes));
  const stallMs = __STALL_SIZE_MB__ > 0 ? await longestStall(__STALL_SIZE_MB__) : null;
  return { floor, sizes, stallSizeMB: __STALL_SIZE_MB__, stallMs };
});
