// Reading a file the user chose into an editor.
import { failureMessage } from '../components/bridge';

/** Larger files would stall the page while the editor highlights them. */
export const MAX_EDITOR_FILE_BYTES = 20 * 1024 * 1024;

export function fileTooLargeMessage(name: string): string {
  return `The file "${name}" is larger than 20 MB and cannot be opened in the editor.`;
}

/** The file's text, decoded as UTF-8; rejects with a message for the user. */
export async function readTextFile(file: File): Promise<string> {
  if (file.size > MAX_EDITOR_FILE_BYTES) throw new Error(fileTooLargeMessage(file.name));
  try {
    return await file.text();
  } catch (error) {
    throw new Error(`Could not read the file "${file.name}": ${failureMessage(error)}`, {
      cause: error,
    });
  }
}
