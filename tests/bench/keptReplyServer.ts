// The server of the kept-reply bench: answers every AQL query with one large JSON result set,
// announced with Content-Length or sent chunked without it, at full speed or at a set pace, and
// anything else with a small document. Listens on 127.0.0.1 only.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { largeResultSet } from '../cdr/behaviour.ts';
import { sleep } from '../tools/processes.ts';

export type Framing = 'announced' | 'chunked';

export interface KeptReplyServer {
  readonly url: string;
  /** Body size in bytes, as sent: at most the size asked for. */
  readonly bytes: number;
  framing: Framing;
  /** Bytes per second the body is sent at, or null for as fast as the socket takes it. */
  pace: number | null;
  stop(): Promise<void>;
}

/** Writes the pieces in order, no faster than `pace` bytes a second (null: at once), then ends the reply. */
export async function send(
  response: ServerResponse,
  pieces: Buffer[],
  pace: number | null,
): Promise<void> {
  const started = performance.now();
  let sent = 0;
  for (const piece of pieces) {
    if (response.destroyed) return;
    if (pace !== null) {
      const due = started + (sent / pace) * 1000;
      if (due > performance.now()) await sleep(due - performance.now());
    }
    sent += piece.length;
    if (!response.write(piece)) {
      await new Promise<void>((done) => {
        const settle = () => {
          response.off('drain', settle);
          response.off('close', settle);
          done();
        };
        response.on('drain', settle);
        response.on('close', settle);
      });
    }
  }
  response.end();
}

/** True for an AQL query; anything else is answered here with a small document. */
export function isQuery(request: IncomingMessage, response: ServerResponse): boolean {
  request.resume();
  if (request.url?.endsWith('/query/aql')) return true;
  response.writeHead(200, { 'Content-Type': 'application/json' });
  response.end('{}');
  return false;
}

export async function startKeptReplyServer(bytes: number): Promise<KeptReplyServer> {
  // The set is made of whole rows of 194 bytes, rounded up: a row less keeps it within `bytes`.
  const set = largeResultSet(bytes - 200);
  // Built once, so that the server's own work is not part of any figure.
  const pieces = [...set.chunks()].map((chunk) => Buffer.from(chunk));
  const server = createServer((request, response) => {
    if (!isQuery(request, response)) return;
    response.writeHead(200, {
      'Content-Type': 'application/json',
      ...(state.framing === 'announced' ? { 'Content-Length': String(set.length) } : {}),
    });
    void send(response, pieces, state.pace);
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  const state: KeptReplyServer = {
    url: `http://127.0.0.1:${port}`,
    bytes: set.length,
    framing: 'announced',
    pace: null,
    stop: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
  return state;
}
