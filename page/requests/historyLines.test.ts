import { describe, expect, it } from 'vitest';
import { historyLineOf, historyRefusal, historyRemovalNote } from './historyLines';

describe('the history line', () => {
  it.each([
    [0, null],
    [1, 'The history was full: its oldest entry was removed to make room.'],
    [2, 'The history was full: its 2 oldest entries were removed to make room.'],
    [99, 'The history was full: its 99 oldest entries were removed to make room.'],
  ])('notes %i entries given up as %j', (removed, note) => {
    expect(historyRemovalNote(removed)).toBe(note);
  });

  it("says a refusal with the storage's own words", () => {
    expect(
      historyRefusal(new DOMException('The quota has been exceeded.', 'QuotaExceededError')),
    ).toBe('Could not record the request in the history: The quota has been exceeded.');
  });

  it.each([
    [{}, null],
    [{ historyNote: 'n' }, { text: 'n', recorded: true }],
    [{ historyError: 'e' }, { text: 'e', recorded: false }],
  ])('reads %j as %j', (outcome, line) => {
    expect(historyLineOf(outcome)).toEqual(line);
  });
});
