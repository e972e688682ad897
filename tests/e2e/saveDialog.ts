// The desktop's save dialog, driven with xdotool on the program's display. Every wait is bounded.
import assert from 'node:assert/strict';
import { sleep } from '../tools/processes.ts';
import type { VintrelSession } from './launch.ts';

type X11 = Pick<VintrelSession, 'x11'>;

export interface SaveDialog {
  /** Types the path over the proposed name and confirms. */
  save(path: string): Promise<void>;
  cancel(): Promise<void>;
}

async function visibleWindows(session: X11): Promise<string[]> {
  const out = await session
    .x11('xdotool', ['search', '--onlyvisible', '--name', '.*'])
    .catch(() => '');
  return out.split('\n').filter(Boolean);
}

/** Runs `open` (what makes the program ask where to save), then answers the dialog it opened. */
export async function saveDialogOf(
  session: X11,
  open: () => Promise<unknown>,
): Promise<SaveDialog> {
  const known = new Set(await visibleWindows(session));
  await open();
  let dialog: string | undefined;
  for (let n = 0; n < 100 && !dialog; n += 1) {
    dialog = (await visibleWindows(session)).find((id) => !known.has(id));
    if (!dialog) await sleep(100);
  }
  assert.ok(dialog, 'the save dialog opened');
  // A window just mapped may refuse the focus for a moment (BadMatch); try again, bounded.
  for (let attempt = 1; ; attempt += 1) {
    try {
      await session.x11('xdotool', ['windowfocus', '--sync', dialog]);
      break;
    } catch (error) {
      if (attempt >= 10) throw error;
      await sleep(200);
    }
  }
  await sleep(300);
  return {
    save: async (path) => {
      await session.x11('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
      await session.x11('xdotool', ['type', '--delay', '5', path]);
      await session.x11('xdotool', ['key', 'Return']);
    },
    cancel: async () => void (await session.x11('xdotool', ['key', 'Escape'])),
  };
}
