// The server of the reply-road bench: answers every AQL query with the body prepared last,
// announced with Content-Length and sent as fast as the socket takes it, and anything else with a
// small document. Listens on 127.0.0.1 only.
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { isQuery, send } from './keptReplyServer.ts';

export interface ReplyRoadServer {
  readonly url: string;
  /** The body of the next answers, built beforehand so the server's own work is in no figure. */
  prepare(body: Buffer): void;
  stop(): Promise<void>;
}

const PIECE = 1 << 16;

export async function startReplyRoadServer(): Promise<ReplyRoadServer> {
  let pieces: Buffer[] = [];
  let length = 0;
  const server = createServer((request, response) => {
    if (!isQuery(request, response)) return;
    response.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': length });
    void send(response, pieces, null);
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    prepare: (body) => {
      pieces = [];
      for (let at = 0; at < body.length; at += PIECE) pieces.push(body.subarray(at, at + PIECE));
      length = body.length;
    },
    stop: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}
