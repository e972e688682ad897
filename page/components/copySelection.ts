// Copies the user's selection through the host clipboard, as every other copy of the page does.
import type { ClipboardEvent } from 'react';
import { writeClipboardText } from './bridge';

export function copySelectionToClipboard(event: ClipboardEvent | globalThis.ClipboardEvent): void {
  const text = window.getSelection()?.toString() ?? '';
  if (text === '') return;
  event.preventDefault();
  writeClipboardText(text).catch(() => undefined);
}
