// Large-reply bench page: the steps of largeResponseWorkload, then the response panel mounted with
// a 20 MB reply as the executor hands it over, timed to its first painted screen.
import { reportBench } from '../benchPage';
import { makeJsonText } from '../highlightWorkload';
import { LARGE_RESPONSE_BYTES, runLargeResponse } from '../largeResponseWorkload';
import { panelFirstScreen } from '../panelFirstScreen';
import './bench.css';

const stage = document.getElementById('stage') as HTMLElement;

// From the reply's text to the first painted screen: the table for records, the viewer for an object.
const firstScreen = async (body: string, drawn: string) =>
  Math.round(await panelFirstScreen(stage, body, drawn, false));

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
