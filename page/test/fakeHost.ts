// A fake of the host command channel for page units.
import { cleanup } from '@testing-library/react';
import { afterEach, beforeEach, vi } from 'vitest';
import { HOST_CHANNEL_NAME, type CommandArgs } from '../components/bridge';

export interface SentCommand {
  cmd: string;
  args: CommandArgs;
}

export type FakeHandler = (args: CommandArgs) => unknown | Promise<unknown>;

export interface FakeHost {
  sent: SentCommand[];
  /** Answers a command; throw (or reject) with a string to fail it with that text. */
  on(cmd: string, handler: FakeHandler): void;
  /**
   * Holds the bytes as the host holds a larger body: the page fetches them by the id a slice at a
   * time, each slice once and in order.
   */
  holdBody(bytes: Uint8Array | string): { id: string; bytes: number };
  /** The held-body paths the page fetched, in order. */
  fetched: string[];
  uninstall(): void;
}

/** As the host serves a held body: this many bytes per fetch at most. */
export const HELD_SLICE_BYTES = 2 << 20;

export function installFakeHost({ slice = HELD_SLICE_BYTES } = {}): FakeHost {
  const handlers = new Map<string, FakeHandler>();
  const sent: SentCommand[] = [];
  const channel = {
    async postMessage(message: SentCommand) {
      // The host reads the arguments as JSON: absent members vanish, as they do on the wire.
      const received = JSON.parse(JSON.stringify(message)) as SentCommand;
      sent.push(received);
      const handler = handlers.get(received.cmd);
      if (!handler) return { ok: false, error: `Command ${received.cmd} not found` };
      try {
        return { ok: true, value: (await handler(received.args)) ?? null };
      } catch (error) {
        return { ok: false, error };
      }
    },
  };
  window.webkit = { messageHandlers: { [HOST_CHANNEL_NAME]: channel } };

  const held = new Map<string, { bytes: Uint8Array<ArrayBuffer>; served: number }>();
  const fetched: string[] = [];
  const realFetch = globalThis.fetch;
  globalThis.fetch = (input: RequestInfo | URL) => {
    const path = input instanceof Request ? input.url : String(input);
    fetched.push(path);
    const [, id = '', from = ''] = /^\/reply-body\/([^/]*)\/(\d+)$/.exec(path) ?? [];
    const body = held.get(id);
    if (!body || Number(from) !== body.served)
      return Promise.resolve(new Response('Not Found', { status: 404 }));
    const end = Math.min(body.served + slice, body.bytes.byteLength);
    const piece = body.bytes.slice(body.served, end);
    body.served = end;
    if (end === body.bytes.byteLength) held.delete(id);
    return Promise.resolve(new Response(piece, { status: 200 }));
  };
  let next = 0;
  return {
    sent,
    on: (cmd, handler) => void handlers.set(cmd, handler),
    holdBody: (bytes) => {
      const data = new Uint8Array(
        typeof bytes === 'string' ? new TextEncoder().encode(bytes) : bytes,
      );
      const id = (next++).toString(16).padStart(32, '0');
      held.set(id, { bytes: data, served: 0 });
      return { id, bytes: data.byteLength };
    },
    fetched,
    uninstall: () => {
      delete window.webkit;
      globalThis.fetch = realFetch;
    },
  };
}

/**
 * A fresh fake host for each test of the calling file. After each test the rendered tree goes first
 * (its effects may still call the host), then the host, then any fake timers the test turned on.
 */
export function fakeHostForEachTest(): FakeHost {
  let current: FakeHost | undefined;
  const host = () => {
    if (!current) throw new Error('The fake host exists only while a test runs.');
    return current;
  };
  beforeEach(() => {
    current = installFakeHost();
  });
  afterEach(() => {
    cleanup();
    current?.uninstall();
    current = undefined;
    vi.useRealTimers();
  });
  return {
    get sent() {
      return host().sent;
    },
    get fetched() {
      return host().fetched;
    },
    on: (cmd, handler) => host().on(cmd, handler),
    holdBody: (bytes) => host().holdBody(bytes),
    uninstall: () => host().uninstall(),
  };
}
