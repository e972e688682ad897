// The local openEHR REST server the tests start: one call to start, one to stop.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { Socket } from 'node:net';
import { applies, largeResultSet, makeHostile, type Behaviour } from './behaviour.ts';
import type { Ctx } from './context.ts';
import { acceptsJsonOrXml, errorReply, HttpError, type Reply } from './http.ts';
import { findRoute } from './router.ts';
import { seedStore } from './seed.ts';
import { CdrStore } from './store.ts';

export interface CdrServerOptions {
  /** Credentials the server demands (defaults DEFAULT_USERNAME / DEFAULT_PASSWORD). */
  username?: string;
  password?: string;
  /** False lets every request through without credentials. */
  requireAuth?: boolean;
  /** Start with the seed data (default true). */
  seed?: boolean;
  /** Port to listen on; 0 (default) picks a free one. */
  port?: number;
}

export interface RecordedRequest {
  method: string;
  /** The path exactly as received, still percent-encoded. */
  path: string;
  /** The query exactly as received without "?", or null when the URL had no "?". */
  query: string | null;
  /** Header names and values as received, in order. */
  headers: [string, string][];
  body: string;
}

export interface CdrServer {
  url: string;
  port: number;
  username: string;
  password: string;
  requests: RecordedRequest[];
  clearRequests(): void;
  /** The value of a header of a recorded request (the first with that name, any case), or undefined. */
  header(req: RecordedRequest, name: string): string | undefined;
  store: CdrStore;
  setBehaviour(b: Behaviour): void;
  /** Clears the switches and the request log and puts the store back to its starting state. */
  reset(): void;
  stop(): Promise<void>;
}

export const DEFAULT_USERNAME = 'vintrel';
export const DEFAULT_PASSWORD = 'vintrel-secret';

const MAX_BODY = 64 * 1024 * 1024;

function readBody(req: IncomingMessage): Promise<{ text: string; tooLarge: boolean }> {
  return new Promise((resolve) => {
    const chunks: Buffer[] = [];
    let size = 0;
    let tooLarge = false;
    req.on('data', (c: Buffer) => {
      size += c.length;
      if (size > MAX_BODY) tooLarge = true;
      else chunks.push(c);
    });
    req.on('end', () => resolve({ text: Buffer.concat(chunks).toString('utf8'), tooLarge }));
    req.on('error', () => resolve({ text: Buffer.concat(chunks).toString('utf8'), tooLarge }));
  });
}

function headerMap(raw: string[]): Record<string, string | undefined> {
  const map: Record<string, string | undefined> = {};
  for (let i = 0; i + 1 < raw.length; i += 2) {
    const k = (raw[i] ?? '').toLowerCase();
    if (map[k] === undefined) map[k] = raw[i + 1];
  }
  return map;
}

function authorised(header: string | undefined, username: string, password: string): boolean {
  const m = /^Basic\s+([A-Za-z0-9+/=]+)$/.exec(header?.trim() ?? '');
  if (!m) return false;
  // one byte per character, as clients encode credentials
  return Buffer.from(m[1] ?? '', 'base64').toString('latin1') === `${username}:${password}`;
}

const delay = (ms: number): Promise<void> => new Promise((r) => setTimeout(r, ms));

export async function startCdrServer(options: CdrServerOptions = {}): Promise<CdrServer> {
  const username = options.username ?? DEFAULT_USERNAME;
  const password = options.password ?? DEFAULT_PASSWORD;
  const requireAuth = options.requireAuth ?? true;
  const seeded = options.seed ?? true;
  const requests: RecordedRequest[] = [];
  const sockets = new Set<Socket>();
  let behaviour: Behaviour = {};
  const fresh = (): CdrStore => {
    const s = new CdrStore();
    if (seeded) seedStore(s);
    return s;
  };
  let store = fresh();
  let origin = '';

  function send(res: ServerResponse, reply: Reply, cut: boolean): void {
    const body = Buffer.from(reply.body ?? '', 'utf8');
    const headers: Record<string, string | number> = { ...reply.headers };
    if (reply.status !== 204 && reply.status !== 304) headers['Content-Length'] = body.length;
    res.writeHead(reply.status, headers);
    if (cut && body.length > 0) {
      res.write(body.subarray(0, Math.floor(body.length / 2)), () => res.socket?.destroy());
      return;
    }
    res.end(reply.status === 204 ? undefined : body);
  }

  function sendLarge(res: ServerResponse, bytes: number, cut: boolean): void {
    const { chunks, length } = largeResultSet(bytes);
    res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': length });
    const it = chunks();
    let written = 0;
    const pump = (): void => {
      for (;;) {
        if (cut && written >= length / 2) {
          res.socket?.destroy();
          return;
        }
        const next = it.next();
        if (next.done) {
          res.end();
          return;
        }
        written += Buffer.byteLength(next.value);
        if (!res.write(next.value)) {
          res.once('drain', pump);
          return;
        }
      }
    };
    pump();
  }

  function route(
    method: string,
    rawPath: string,
    rawQuery: string | null,
    headers: Record<string, string | undefined>,
    body: string,
  ): Reply {
    const { route: r, params } = findRoute(method, rawPath);
    if (!acceptsJsonOrXml(headers.accept))
      throw new HttpError(
        406,
        `Cannot answer in ${headers.accept}; use application/json or application/xml.`,
      );
    const ctx: Ctx = {
      method,
      params,
      query: new URLSearchParams(rawQuery ?? ''),
      headers,
      body,
      store,
      origin,
      emptyTemplateList: false,
    };
    ctx.emptyTemplateList = !!behaviour.emptyTemplateList && applies(behaviour, method, rawPath);
    ctx.ignoreFetch = !!behaviour.ignoreFetch && applies(behaviour, method, rawPath);
    return r.handle(ctx);
  }

  async function handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const rawUrl = req.url ?? '/';
    const q = rawUrl.indexOf('?');
    const rawPath = q < 0 ? rawUrl : rawUrl.slice(0, q);
    const rawQuery = q < 0 ? null : rawUrl.slice(q + 1);
    const method = (req.method ?? 'GET').toUpperCase();
    const pairs: [string, string][] = [];
    for (let i = 0; i + 1 < req.rawHeaders.length; i += 2)
      pairs.push([req.rawHeaders[i] ?? '', req.rawHeaders[i + 1] ?? '']);
    const { text, tooLarge } = await readBody(req);
    requests.push({ method, path: rawPath, query: rawQuery, headers: pairs, body: text });
    const headers = headerMap(req.rawHeaders);
    const b = behaviour;
    const on = applies(b, method, rawPath);
    if (on && b.delayMs) await delay(b.delayMs);
    if (requireAuth && !authorised(headers.authorization, username, password)) {
      send(
        res,
        errorReply(401, 'Full authentication is required to access this resource.', {
          'WWW-Authenticate': 'Basic realm="openEHR"',
        }),
        false,
      );
      return;
    }
    const cut = on && !!b.cutBody;
    if (on && b.redirect) {
      const target = new URL(b.redirect.location, origin);
      if (target.origin !== origin || target.pathname + target.search !== rawUrl) {
        send(
          res,
          { status: b.redirect.status ?? 302, headers: { Location: b.redirect.location } },
          false,
        );
        return;
      }
    }
    if (on && b.respond) {
      send(
        res,
        { status: b.respond.status, headers: b.respond.headers ?? {}, body: b.respond.body },
        cut,
      );
      return;
    }
    if (on && b.largeBodyBytes) {
      sendLarge(res, b.largeBodyBytes, cut);
      return;
    }
    let reply: Reply;
    try {
      if (tooLarge) throw new HttpError(413, 'The request body is too large.');
      reply = route(method, rawPath, rawQuery, headers, text);
    } catch (e) {
      reply =
        e instanceof HttpError
          ? errorReply(e.status, e.message, e.headers)
          : errorReply(500, `Internal error: ${(e as Error).message}`);
    }
    if (on && b.hostile) reply = makeHostile(reply);
    send(res, reply, cut);
  }

  const server = createServer((req, res) => {
    handle(req, res).catch((e: unknown) => {
      if (!res.headersSent)
        send(res, errorReply(500, `Internal error: ${(e as Error).message}`), false);
      else res.destroy();
    });
  });
  server.on('connection', (s: Socket) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  server.on('clientError', (_e, socket: Socket) => {
    if (socket.writable)
      socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    else socket.destroy();
  });

  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? 0, '127.0.0.1', () => resolve());
  });
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  origin = `http://127.0.0.1:${port}`;

  return {
    url: origin,
    port,
    username,
    password,
    requests,
    clearRequests: () => void requests.splice(0),
    header: (req, name) => req.headers.find(([k]) => k.toLowerCase() === name.toLowerCase())?.[1],
    get store() {
      return store;
    },
    setBehaviour: (nb) => {
      behaviour = { ...nb };
    },
    reset: () => {
      behaviour = {};
      requests.splice(0);
      store = fresh();
    },
    stop: () =>
      new Promise<void>((resolve) => {
        for (const s of sockets) s.destroy();
        server.close(() => resolve());
      }),
  };
}
