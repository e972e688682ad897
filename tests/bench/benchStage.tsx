// The stage a benchmark page mounts its components on, and the waits for what it painted.
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { frame } from './panelFirstScreen';

// Two frames: the first runs layout and paint of what was committed, the second starts after it.
export const painted = async () => {
  await frame();
  await frame();
};

export const round = (ms: number) => Math.round(ms * 10) / 10;

/** Mounts one node at a time on `stage`, each on a new root, synchronously. */
export function stageMount(stage: HTMLElement): (node: React.ReactNode) => void {
  let root: Root | null = null;
  return (node) => {
    root?.unmount();
    stage.replaceChildren();
    root = createRoot(stage);
    flushSync(() => root?.render(node));
  };
}
