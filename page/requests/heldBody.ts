// A response body the host held for the page: fetched once through the program's own scheme and
// read as the host reads a small body, so the road a body took never shows in what the page gets.

/** What the host's reply names instead of carrying a larger body inside it. */
export interface HeldBody {
  id: string;
  bytes: number;
}

/** The path under the program's scheme; the page's own origin serves it, a slice per fetch. */
export const HELD_BODY_PATH = '/reply-body/';

/**
 * Said when the host no longer holds a body the page has not begun to read: it keeps a few
 * waiting bodies for a short while only, so the reply itself was fine.
 */
export const DROPPED_BODY_MESSAGE =
  'The response was dropped before it could be shown; send the request again.';

const nextTask = () => new Promise<void>((resume) => setTimeout(resume, 0));

/** Where the slice starting at `from` is fetched. */
function heldSlicePath(id: string, from: number): string {
  return `${HELD_BODY_PATH}${encodeURIComponent(id)}/${from}`;
}

/**
 * Reads bytes as text a piece at a time: ill-formed bytes become U+FFFD (each maximal ill-formed
 * run, as the host repairs small bodies), a byte-order mark stays part of the text, and a
 * sequence cut by a piece's end is joined with its rest.
 */
class BodyDecoder {
  private readonly decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  private text = '';

  add(piece: Uint8Array): void {
    this.text += this.decoder.decode(piece, { stream: true });
  }

  end(): string {
    this.text += this.decoder.decode();
    return this.text;
  }
}

/**
 * The body's bytes as text; every byte serves once, so a second call fails. The host serves the
 * body a slice per fetch, strictly in order: WebKit delivers a scheme response in thousands of
 * small messages that queue ahead of input, so a click waits for at most one slice. Each slice is
 * decoded while the next is on its way, and the caller's parse starts in a task of its own.
 */
export async function fetchHeldBody(held: HeldBody): Promise<string> {
  const decoder = new BodyDecoder();
  let from = 0;
  let next = fetchHeldSlice(held.id, from);
  for (;;) {
    const slice = await next;
    from += slice.byteLength;
    const done = from >= held.bytes || slice.byteLength === 0;
    if (done) markReplyStage('fetched', { bytes: from });
    else {
      next = fetchHeldSlice(held.id, from);
      // A failure is read at the `await` above, after this slice's decode.
      next.catch(() => undefined);
    }
    decoder.add(new Uint8Array(slice));
    if (done) break;
    await nextTask();
  }
  if (from !== held.bytes) throw heldBodyFailure(`${from} of ${held.bytes} bytes`);
  const text = decoder.end();
  markReplyStage('decoded');
  await nextTask();
  return text;
}

/** One slice's bytes through the program's scheme. */
async function fetchHeldSlice(id: string, from: number): Promise<ArrayBuffer> {
  let response: Response;
  try {
    response = await fetch(heldSlicePath(id, from), { cache: 'no-store' });
  } catch (error) {
    throw heldBodyFailure(error instanceof Error ? error.message : String(error));
  }
  if (response.status === 404 && from === 0) throw DROPPED_BODY_MESSAGE;
  if (!response.ok) throw heldBodyFailure(`status ${response.status}`);
  return response.arrayBuffer();
}

function heldBodyFailure(reason: string): string {
  return `Failed to read response body: the body could not be fetched from the program (${reason})`;
}

export type ReplyStage = 'reply' | 'fetched' | 'decoded' | 'parsed';

/**
 * Notes when a stage of the latest reply ended (performance marks named `reply:<stage>`), so
 * the reply-road benchmark reads the split from the page's own clock; only the latest stays.
 */
export function markReplyStage(stage: ReplyStage, detail?: Record<string, number>): void {
  const name = `reply:${stage}`;
  performance.clearMarks(name);
  performance.mark(name, detail ? { detail } : undefined);
}
