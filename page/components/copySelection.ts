// Copies the user's selection through the host clipboard, as every other copy of the page does.
import type { ClipboardEvent } from 'react';
import { writeClipboardText } from './bridge';

/** The text of a selection as the copy hands it on. */
export type SelectionReader = (selection: Selection) => string;

const asTheWebViewReadsIt: SelectionReader = (selection) => selection.toString();

export function copySelectionToClipboard(
  event: ClipboardEvent | globalThis.ClipboardEvent,
  read: SelectionReader = asTheWebViewReadsIt,
): void {
  const selection = window.getSelection();
  const text = selection ? read(selection) : '';
  if (text === '') return;
  event.preventDefault();
  writeClipboardText(text).catch(() => undefined);
}
