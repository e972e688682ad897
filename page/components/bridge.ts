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

export interface SaveTextRequest {
  defaultFileName: string;
  content: string;
  filterName: string;
  extensions: string[];
}

/** Asks for a path, then writes the text there; false when the user cancelled. */
export async function saveTextAs(request: SaveTextRequest): Promise<boolean> {
  const path = await showSaveDialog({
    defaultPath: request.defaultFileName,
    filters: [{ name: request.filterName, extensions: request.extensions }],
  });
  if (!path) return false;
  await invokeCommand<null>('save_file', { path, content: request.content });
  return true;
}

export interface SaveKeptBodyRequest {
  /** The id the host gave the body it kept aside. */
  id: string;
  defaultFileName: string;
  filterName: string;
  extensions: string[];
}

/** Asks for a path, then has the host copy the kept body there; false when the user cancelled. */
export async function saveKeptBodyAs(request: SaveKeptBodyRequest): Promise<boolean> {
  const path = await showSaveDialog({
    defaultPath: request.defaultFileName,
    filters: [{ name: request.filterName, extensions: request.extensions }],
  });
  if (!path) return false;
  await invokeCommand<null>('save_kept_body', { id: request.id, path });
  return true;
}

/** Seals a secret with the user's key so it can be kept in local storage. */
export function protectSecret(plain: string): Promise<string> {
  return invokeCommand<string>('protect_secret', { plain });
}

/** Opens a text sealed by protectSecret; rejects when it cannot be opened. */
export function unprotectSecret(sealed: string): Promise<string> {
  return invokeCommand<string>('unprotect_secret', { sealed });
}

/** The message a caller shows for a failure: an error's message, else the value's text. */
export function failureMessage(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  return String(failure);
}
