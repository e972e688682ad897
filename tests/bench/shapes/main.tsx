// Benchmark page: the reply shapes that used to take the window down or hold it (deep nesting,
// one long line, a huge column name) and the composition editor with a large composition, each
// timed inside the engine beside its floor in the same run. Kept out of the product.
import { useState } from 'react';
import { flushSync } from 'react-dom';
import { CodeEditor } from '../../../page/components/CodeEditor';
import { CodeViewer } from '../../../page/components/CodeViewer';
import { DataTable } from '../../../page/components/DataTable';
import { IndentedJsonViewer } from '../../../page/components/IndentedJsonViewer';
import { shownResponseText } from '../../../page/components/responseText';
import { reportBench } from '../benchPage';
import { painted, round, stageMount } from '../benchStage';
import { viewerComplete } from '../panelFirstScreen';
import { median } from '../median';
import { composition, deepArrays, oneLongLine, oneScreen } from './workload';
import './bench.css';

declare const __SHAPES_ONLY__: string;

const stage = document.getElementById('stage') as HTMLElement;
const ROUNDS = 5;
const mount = stageMount(stage);

/** Time from mounting `node` (after `prepare`) to its first painted screen. */
async function firstScreen(make: () => React.ReactNode): Promise<number> {
  mount(null);
  await painted();
  const start = performance.now();
  mount(make());
  await painted();
  return performance.now() - start;
}

/** Time until the viewer has written its whole text. */
async function untilComplete(): Promise<number> {
  const start = performance.now();
  await viewerComplete(stage);
  return performance.now() - start;
}

async function viewerCase(body: string) {
  const shown = await firstScreen(() => (
    <IndentedJsonViewer label="Response body" value={JSON.parse(body)} />
  ));
  const rest = await untilComplete();
  return { firstScreenMs: round(shown), restMs: round(rest) };
}

async function shapes() {
  const floorText = oneScreen();
  const floor = async () =>
    round(
      await firstScreen(() => (
        <CodeViewer label="Response body" content={floorText} language="json" />
      )),
    );
  const out: Array<{ shape: string; size: string } & Record<string, number | string>> = [];
  for (const depth of [1_000, 10_000, 100_000]) {
    const body = deepArrays(depth);
    const size = `${depth.toLocaleString()} (${Math.round(body.length / 1024)} KB)`;
    out.push({
      shape: 'depth',
      size,
      ...(await viewerCase(body)),
      floorOneScreenMs: await floor(),
    });
  }
  for (const mb of [1, 10, 50]) {
    const body = oneLongLine(mb * 1024 * 1024);
    const size = `${mb} MB`;
    out.push({
      shape: 'one line',
      size,
      ...(await viewerCase(body)),
      floorOneScreenMs: await floor(),
    });
  }
  // A body that is no JSON, shown as text: ten megabytes of control bytes on one line.
  const controls = '\u0001\u0002'.repeat(5 * 1024 * 1024);
  out.push({
    shape: 'control bytes',
    size: '10 MB',
    firstScreenMs: round(
      await firstScreen(() => (
        <CodeViewer label="Response body" content={controls} language="text" />
      )),
    ),
    floorOneScreenMs: await floor(),
  });
  const rows = Array.from({ length: 100 }, (_, n) => [n, `row ${n}`]);
  const longName = 'n'.repeat(10 * 1024 * 1024);
  const table = async (name: string) =>
    round(
      await firstScreen(() => (
        <DataTable label="Response rows" columns={[name, 'b']} rows={rows} />
      )),
    );
  out.push({
    shape: 'column name',
    size: '10 MB',
    firstScreenMs: await table(longName),
    floorShortNameMs: await table('name'),
  });
  return out;
}

function Controlled({ initial }: { initial: string }) {
  const [value, setValue] = useState(initial);
  loadInto = setValue;
  return <CodeEditor className="h-full" value={value} onChange={setValue} language="json" />;
}
let loadInto: (text: string) => void = () => undefined;

/** Types one key at the end and one in the middle, each timed to two painted frames later. */
async function typeKeys(area: HTMLTextAreaElement, times: Record<'end' | 'middle', number[]>) {
  for (const place of ['end', 'middle'] as const) {
    const at = place === 'end' ? area.value.length : Math.floor(area.value.length / 2);
    await painted();
    const start = performance.now();
    area.focus();
    area.setSelectionRange(at, at);
    document.execCommand('insertText', false, 'x');
    await painted();
    times[place].push(performance.now() - start);
  }
}

/** The editor against a plain text area, interleaved: load of a reply to the first screen, and keys. */
async function editor() {
  const body = JSON.stringify(composition(0.95 * 1024 * 1024));
  const loads: number[] = [];
  const plainLoads: number[] = [];
  const keys: Record<'end' | 'middle', number[]> = { end: [], middle: [] };
  const plainKeys: Record<'end' | 'middle', number[]> = { end: [], middle: [] };
  let textLength = 0;
  for (let round = 0; round < ROUNDS; round += 1) {
    mount(<Controlled initial="" />);
    await painted();
    // "Load current": the reply read and indented as the editor gets it, then drawn.
    let start = performance.now();
    const text = shownResponseText(body, 'json', JSON.parse(body));
    textLength = text.length;
    flushSync(() => loadInto(text));
    await painted();
    loads.push(performance.now() - start);
    await typeKeys(stage.querySelector('textarea') as HTMLTextAreaElement, keys);

    mount(<textarea className="h-full font-mono text-xs" wrap="off" />);
    await painted();
    const plain = stage.querySelector('textarea') as HTMLTextAreaElement;
    start = performance.now();
    plain.value = text;
    await painted();
    plainLoads.push(performance.now() - start);
    await typeKeys(plain, plainKeys);
  }
  return {
    compositionChars: textLength,
    loadToFirstScreenMs: round(median(loads)),
    plainTextAreaLoadMs: round(median(plainLoads)),
    keyAtEndMs: round(median(keys.end)),
    plainKeyAtEndMs: round(median(plainKeys.end)),
    keyInMiddleMs: round(median(keys.middle)),
    plainKeyInMiddleMs: round(median(plainKeys.middle)),
  };
}

// Held until the page ends, so the parse floor's value is live when its peak memory is read.
const kept: unknown[] = [];

/**
 * Only the deepest reply, for a run whose peak memory is read: 'deep' shows it, 'parse' only
 * parses it (the engine's own floor), 'none' mounts nothing.
 */
async function alone(which: string) {
  if (which === 'deep') return viewerCase(deepArrays(100_000));
  if (which === 'parse') kept.push(JSON.parse(deepArrays(100_000)));
  await painted();
  return {};
}

reportBench(async () => {
  if (__SHAPES_ONLY__ !== '') return { alone: await alone(__SHAPES_ONLY__) };
  return { editor: await editor(), shapes: await shapes() };
});
