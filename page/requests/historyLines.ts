// What a view says of its request's history entry, on a line of its own beside the error line.
import { failureMessage } from '../components/bridge';
import type { HistoryLine } from '../components/types';

/** Said where a request's history entry could not be stored, as a refused connection save is. */
export function historyRefusal(failure: unknown): string {
  return `Could not record the request in the history: ${failureMessage(failure)}`;
}

/** Said where the oldest entries gave way to the request's own; null when none did. */
export function historyRemovalNote(removed: number): string | null {
  if (removed <= 0) return null;
  const which = removed === 1 ? 'its oldest entry was' : `its ${removed} oldest entries were`;
  return `The history was full: ${which} removed to make room.`;
}

/** The history's line for an outcome: its refusal, else its note, else none. */
export function historyLineOf(outcome: {
  historyError?: string;
  historyNote?: string;
}): HistoryLine | null {
  if (outcome.historyError !== undefined) return { text: outcome.historyError, recorded: false };
  if (outcome.historyNote !== undefined) return { text: outcome.historyNote, recorded: true };
  return null;
}
