// The response panel's first painted screen for a reply body, timed from the reply's text.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { ResponsePanel } from '../../page/components/ResponsePanel';
import { readResponseBody } from '../../page/requests/requestExecutor';

export const frame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

/** Waits, at most `frames` frames, until the code viewer has written the whole text. */
export async function viewerComplete(stage: HTMLElement, frames = 6000): Promise<void> {
  for (let count = 0; count < frames; count += 1) {
    if (!stage.querySelector('[data-pending]')) return;
    await frame();
  }
  throw new Error(`the viewer was still writing after ${frames} frames`);
}

// `mounted`: the panel is on screen before the reply comes, as in most views; else it comes with
// the reply, as when a document view turns to its Response tab after a run.
export async function panelFirstScreen(
  stage: HTMLElement,
  body: string,
  drawn: string,
  mounted = true,
  /** Awaited before the panel is taken down, e.g. the rest of the viewer's writing. */
  after?: (stage: HTMLElement) => Promise<void>,
): Promise<number> {
  const root = createRoot(stage);
  if (mounted)
    flushSync(() =>
      root.render(<ResponsePanel status={null} response={null} responseLanguage="text" />),
    );
  await frame();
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
  const ms = performance.now() - start;
  if (!stage.querySelector(drawn)) throw new Error(`nothing drawn for ${drawn}`);
  await after?.(stage);
  root.unmount();
  return ms;
}
