// The page's one way to the host: every command goes through invokeCommand.

export type CommandArgs = Record<string, unknown>;

interface HostReply {
  ok: boolean;
  value?: unknown;
  error?: unknown;
}

interface HostChannel {
  postMessage(message: { cmd: string; args: CommandArgs }): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, HostChannel | undefined> };
  }
}

export const HOST_CHANNEL_NAME = 'vintrel';

function hostChannel(): HostChannel {
  const channel = window.webkit?.messageHandlers?.[HOST_CHANNEL_NAME];
  if (!channel) throw new Error('The host command channel is not available');
  return channel;
}

/** Sends one command to the host; resolves with its reply or rejects with its failure value. */
export async function invokeCommand<T = unknown>(
  command: string,
  args: CommandArgs = {},
): Promise<T> {
  const reply = (await hostChannel().postMessage({ cmd: command, args })) as HostReply;
  if (reply.ok) return reply.value as T;
  throw reply.error;
}

export function openExternalUrl(url: string): Promise<void> {
  return invokeCommand<void>('plugin:opener|open_url', { url });
}

export function writeClipboardText(text: string): Promise<void> {
  return invokeCommand<void>('plugin:clipboard-manager|write_text', { text });
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: FileFilter[];
}

export async function showSaveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  const path = await invokeCommand<string | null>('plugin:dialog|save', { options });
  return path ?? null;
}

/** What the save dialog proposes: a file name and one filter. */
export interface SaveTarget {
  defaultFileName: string;
  filterName: string;
  extensions: string[];
}

export interface SaveTextRequest extends SaveTarget {
  content: string;
}

/** Asks for a path in the save dialog, then has `write` save there; false when the user cancelled. */
async function saveThroughDialog(
  target: SaveTarget,
  write: (path: string) => Promise<unknown>,
): Promise<boolean> {
  const path = await showSaveDialog({
    defaultPath: target.defaultFileName,
    filters: [{ name: target.filterName, extensions: target.extensions }],
  });
  if (!path) return false;
  await write(path);
  return true;
}

/** Asks for a path, then writes the text there; false when the user cancelled. */
export function saveTextAs(request: SaveTextRequest): Promise<boolean> {
  return saveThroughDialog(request, (path) =>
    invokeCommand<null>('save_file', { path, content: request.content }),
  );
}

export interface SaveKeptBodyRequest extends SaveTarget {
  /** The id the host gave the body it kept aside. */
  id: string;
}

/** Asks for a path, then has the host copy the kept body there; false when the user cancelled. */
export function saveKeptBodyAs(request: SaveKeptBodyRequest): Promise<boolean> {
  return saveThroughDialog(request, (path) =>
    invokeCommand<null>('save_kept_body', { id: request.id, path }),
  );
}

/** Seals a secret with the user's key so it can be kept in local storage. */
export function protectSecret(plain: string): Promise<string> {
  return invokeCommand<string>('protect_secret', { plain });
}

/** Opens a text sealed by protectSecret; rejects when it cannot be opened. */
export function unprotectSecret(sealed: string): Promise<string> {
  return invokeCommand<string>('unprotect_secret', { sealed });
}

/**
 * The message a caller shows for a failure: an error's message, else the value's text. A
 * DOMException (a refused storage write) is an Error in the web view, though not in every engine.
 */
export function failureMessage(failure: unknown): string {
  if (failure instanceof Error || failure instanceof DOMException) return failure.message;
  return String(failure);
}
