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
  uninstall(): void;
}

export function installFakeHost(): FakeHost {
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
  return {
    sent,
    on: (cmd, handler) => void handlers.set(cmd, handler),
    uninstall: () => {
      delete window.webkit;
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
    on: (cmd, handler) => host().on(cmd, handler),
    uninstall: () => host().uninstall(),
  };
}
