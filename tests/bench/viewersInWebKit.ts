// Runs the code viewer and data table benchmark page in WebKitGTK's MiniBrowser and prints the
// figures. Usage: xvfb-run -a npx tsx tests/bench/viewersInWebKit.ts [--steps]
// PLAIN_ROWS sets the size of the plain HTML table compared against (default 100000).
//
// The shared runner (runInWebKit.ts) bounds each WebDriver call to 30 s, but laying out a plain
// table of 100,000 rows keeps the page's thread busy for minutes, so this runner polls without a
// per-call bound (the whole run stays bounded).
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer, request, type Server } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { build } from 'vite';

interface Figures {
  viewer?: Record<string, unknown>;
  table?: Record<string, unknown> & { firstScreenMs: number };
  plain?: Record<string, unknown> & { firstScreenMs: number };
  viewerSteps?: Record<string, number>;
  tableSteps?: Record<string, number>;
}

const RUN_BOUND_MS = 40 * 60_000;
const steps = process.argv.includes('--steps');
const plainRows = Number(process.env.PLAIN_ROWS ?? 100_000);
const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createNetServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => done(typeof address === 'object' && address ? address.port : 0));
    });
  });
}

function serve(folder: string): Promise<Server> {
  const types: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
  const server = createServer((req, res) => {
    const path = new URL(req.url ?? '/', 'http://127.0.0.1').pathname;
    const file = normalize(join(folder, path === '/' ? 'index.html' : decodeURIComponent(path)));
    let body: Buffer;
    try {
      if (!file.startsWith(folder)) throw new Error('outside the bench folder');
      body = readFileSync(file);
    } catch {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' }).end(body);
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

// node:http has no header time-out, unlike fetch.
function webDriver(port: number, method: string, path: string, body?: unknown): Promise<unknown> {
  const payload = body === undefined ? undefined : JSON.stringify(body);
  return new Promise((done, fail) => {
    const req = request(
      { host: '127.0.0.1', port, method, path, headers: payload ? { 'content-type': 'application/json' } : {} },
      (res) => {
        let text = '';
        res.on('data', (chunk: Buffer) => (text += chunk.toString()));
        res.on('end', () => {
          const value = (JSON.parse(text || '{}') as { value?: unknown }).value;
          if ((res.statusCode ?? 500) >= 400) fail(new Error(`WebDriver ${method} ${path}: ${JSON.stringify(value)}`));
          else done(value);
        });
      },
    );
    req.once('error', fail);
    req.end(payload);
  });
}

async function main(): Promise<Figures> {
  const outDir = mkdtempSync(join(tmpdir(), 'vintrel-viewers-bench-'));
  const settings = {
    name: 'bench-settings',
    config: () => ({ define: { __BENCH_STEPS__: JSON.stringify(steps), __PLAIN_ROWS__: JSON.stringify(plainRows) } }),
  };
  await build({
    configFile: false,
    root: resolve(import.meta.dirname, 'viewers'),
    base: './',
    logLevel: 'warn',
    plugins: [react(), tailwindcss(), settings],
    build: { outDir, emptyOutDir: true, target: 'safari16', modulePreload: false },
  });
  const server = await serve(outDir);
  const pagePort = (server.address() as { port: number }).port;
  const port = await freePort();
  // The program turns the web view's hardware acceleration off; MiniBrowser is run the same way.
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env: { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
    stdio: 'ignore',
    detached: true,
  });
  let sessionId = '';
  try {
    for (let i = 0; i < 300; i += 1) {
      if (await webDriver(port, 'GET', '/status').then(() => true, () => false)) break;
      await sleep(100);
    }
    sessionId = ((await webDriver(port, 'POST', '/session', { capabilities: {} })) as { sessionId: string }).sessionId;
    await webDriver(port, 'POST', `/session/${sessionId}/url`, { url: `http://127.0.0.1:${pagePort}/` });
    const doneBy = Date.now() + RUN_BOUND_MS;
    while (Date.now() < doneBy) {
      const state = (await webDriver(port, 'POST', `/session/${sessionId}/execute/sync`, {
        script: 'return { result: window.__benchResult ?? null, error: window.__benchError ?? null };',
        args: [],
      })) as { result: Figures | null; error: string | null };
      if (state.error !== null) throw new Error(`bench page failed: ${state.error}`);
      if (state.result !== null) return state.result;
      await sleep(500);
    }
    throw new Error('bench page reported nothing in time');
  } finally {
    if (sessionId) await webDriver(port, 'DELETE', `/session/${sessionId}`).catch(() => undefined);
    if (driver.pid) {
      try {
        process.kill(-driver.pid, 'SIGTERM'); // the driver and the browser it started
      } catch {
        driver.kill('SIGTERM');
      }
    }
    server.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

const figures = await main();
if (steps) {
  console.log('Viewer steps (ms):', figures.viewerSteps);
  console.log('Table steps (ms):', figures.tableSteps);
} else {
  console.log('Code viewer, 100,000-line JSON:', figures.viewer);
  console.log('Data table, 100,000 rows x 8 columns:', figures.table);
  console.log(`Plain HTML table, ${plainRows} rows x 8 columns:`, figures.plain);
  if (figures.table && figures.plain) {
    const ratio = figures.plain.firstScreenMs / figures.table.firstScreenMs;
    console.log(`First screen, plain table / data table: ${ratio.toFixed(1)}x`);
  }
}
