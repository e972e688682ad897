// A response body the host held for the page: fetched once through the program's own scheme and
// read as the host reads a small body, so the road a body took never shows in what the page gets.

/** What the host's reply names instead of carrying a larger body inside it. */
export interface HeldBody {
  id: string;
  bytes: number;
}

/** The path under the program's scheme; the page's own origin serves it. */
export const HELD_BODY_PATH = '/reply-body/';

// Ill-formed bytes become U+FFFD (each maximal ill-formed run, as the host repairs small bodies)
// and a byte-order mark stays part of the text.
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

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
  const text = decoder.decode(bytes);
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
