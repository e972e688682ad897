// Shared set-up of the views' component tests: a fake host with an active connection.
import { CONNECTIONS_KEY } from '../requests/connectionStore';
import { OPENEHR_BASE_PATH } from '../requests/requestBuilder';
import { installFakeHost, type FakeHost } from './fakeHost';

export const CDR_URL = 'http://127.0.0.1:8080';
export const API = CDR_URL + OPENEHR_BASE_PATH;
export const BASIC_ALICE = `Basic ${btoa('alice:pw')}`;

export interface SentApiRequest {
  method: string;
  url: string;
  headers: Record<string, string>;
  body?: string;
}

export interface ViewTestHost extends FakeHost {
  requests(): SentApiRequest[];
  /** Answers every api_request with this status and body until told otherwise. */
  reply(status: number, body: string): void;
  /** Holds api_request replies until the returned function is called. */
  holdReplies(): (status: number, body: string) => void;
}

export function installViewHost(options: { cdrUrl?: string } = {}): ViewTestHost {
  localStorage.clear();
  const cdrUrl = options.cdrUrl ?? CDR_URL;
  if (cdrUrl !== '') {
    localStorage.setItem(
      CONNECTIONS_KEY,
      JSON.stringify({
        connections: [
          { id: 'c', name: 'Local', cdrUrl, authType: 'basic', username: 'alice', password: 'pw' },
        ],
        activeId: 'c',
      }),
    );
  }
  const host = installFakeHost();
  host.on('api_request', () => ({ status: 200, headers: {}, body: '{}' }));
  return {
    ...host,
    requests: () =>
      host.sent.filter((c) => c.cmd === 'api_request').map((c) => c.args.request as SentApiRequest),
    reply: (status, body) => host.on('api_request', () => ({ status, headers: {}, body })),
    holdReplies: () => {
      let release: (status: number, body: string) => void = () => undefined;
      host.on(
        'api_request',
        () =>
          new Promise((resolve) => {
            release = (status, body) => resolve({ status, headers: {}, body });
          }),
      );
      return (status, body) => release(status, body);
    },
  };
}
