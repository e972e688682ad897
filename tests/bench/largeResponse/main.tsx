// Large-reply bench page: the steps of largeResponseWorkload, then the response panel mounted with
// a 20 MB reply as the executor hands it over, timed to its first painted screen.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { ResponsePanel } from '../../../page/components/ResponsePanel';
import { readResponseBody } from '../../../page/requests/requestExecutor';
import { reportBench } from '../benchPage';
import { makeJsonText } from '../highlightWorkload';
import { LARGE_RESPONSE_BYTES, runLargeResponse } from '../largeResponseWorkload';
import './bench.css';

const stage = document.getElementById('stage') as HTMLElement;
const frame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

// From the reply's text to the first painted screen: the table for records, the viewer for an object.
async function firstScreen(body: string, drawn: string): Promise<number> {
  const root = createRoot(stage);
  await frame();
  const start = performance.now();
  const read = readResponseBody(body);
  flushSync(() =>
    root.render(
      <ResponsePanel
        status={200}
        response={read.response}
        responseLanguage={read.responseLanguage}
        responseValue={read.responseValue}
      />,
    ),
  );
  await frame();
  await frame();
  const ms = Math.round(performance.now() - start);
  if (!stage.querySelector(drawn)) throw new Error(`nothing drawn for ${drawn}`);
  root.unmount();
  return ms;
}

reportBench(async () => {
  const steps = runLargeResponse();
  const records = makeJsonText(LARGE_RESPONSE_BYTES);
  const object = `{"items":${records}}`;
  const panel: [string, number][] = [];
  // Bounded: three rounds each.
  for (let round = 1; round <= 3; round += 1) {
    panel.push([
      `records as table, round ${round}`,
      await firstScreen(records, 'tr[data-row-index]'),
    ]);
    panel.push([
      `object in viewer, round ${round}`,
      await firstScreen(object, '[data-line-index]'),
    ]);
  }
  return { ...steps, panel };
});
