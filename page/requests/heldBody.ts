// A response body the host held for the page: fetched once through the program's own scheme and
// read as the host reads a small body, so the road a body took never shows in what the page gets.

/** What the host's reply names instead of carrying a larger body inside it. */
export interface HeldBody {
  id: string;
  bytes: number;
}

/** The path under the program's scheme; the page's own origin serves it. */
export const HELD_BODY_PATH = '/reply-body/';

/** A large body is decoded this much at a time, the page's thread free for input in between. */
export const DECODE_SLICE_BYTES = 8 << 20;

const nextTask = () => new Promise<void>((resume) => setTimeout(resume, 0));

/**
 * The bytes as text: ill-formed bytes become U+FFFD (each maximal ill-formed run, as the host
 * repairs small bodies) and a byte-order mark stays part of the text. Decoded a slice at a time
 * (a sequence cut by a slice's end is joined with its rest), and the caller's parse starts in a
 * task of its own, so that neither adds to the other's hold on the page's thread.
 */
export async function decodeBody(bytes: ArrayBuffer): Promise<string> {
  const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  let text = '';
  for (let at = 0; at < bytes.byteLength; at += DECODE_SLICE_BYTES) {
    const end = Math.min(at + DECODE_SLICE_BYTES, bytes.byteLength);
    text += decoder.decode(new Uint8Array(bytes, at, end - at), { stream: end < bytes.byteLength });
    await nextTask();
  }
  return text;
}

/** The body's bytes as text; the id serves once, so a second call fails. */
export async function fetchHeldBody(held: HeldBody): Promise<string> {
  let response: Response;
  try {
    response = await fetch(HELD_BODY_PATH + encodeURIComponent(held.id), { cache: 'no-store' });
  } catch (error) {
    throw heldBodyFailure(error instanceof Error ? error.message : String(error));
  }
  if (!response.ok) throw heldBodyFailure(`status ${response.status}`);
  const bytes = await response.arrayBuffer();
  markReplyStage('fetched', { bytes: bytes.byteLength });
  const text = await decodeBody(bytes);
  markReplyStage('decoded');
  return text;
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
