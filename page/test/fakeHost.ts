// A fake of the host command channel for page units.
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
