// Runs the viewer benchmark page in WebKitGTK's MiniBrowser under Xvfb through WebKitWebDriver
// and prints the figures. Usage: npx tsx tests/bench/viewersInWebKit.ts
import { spawn, type ChildProcess } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer as createHttpServer, type Server } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { extname, join, normalize, resolve } from 'node:path';
import { build } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

const ROOT = resolve(import.meta.dirname, '../..');
const OUT_DIR = join(ROOT, 'build-bench', 'viewers');
const STEP_TIMEOUT_MS = 900_000;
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

const TYPES: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

function serve(dir: string, port: number): Promise<Server> {
  const server = createHttpServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname));
    const file = join(dir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(dir)) return void response.writeHead(403).end();
    readFile(file).then(
      (body) => response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body),
      () => response.writeHead(404).end(),
    );
  });
  return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

function startXvfb(): Promise<{ display: string; process: ChildProcess }> {
  return new Promise((done, fail) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    const timer = setTimeout(() => fail(new Error('Xvfb did not start')), 10_000);
    xvfb.stdio[3]?.on('data', (chunk: Buffer) => {
      clearTimeout(timer);
      done({ display: `:${chunk.toString().trim()}`, process: xvfb });
    });
    xvfb.once('error', fail);
  });
}

async function webdriver(base: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(STEP_TIMEOUT_MS),
  });
  const reply = (await response.json()) as { value: unknown };
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(reply.value)}`);
  return reply.value;
}

async function main() {
  await build({
    root: join(ROOT, 'tests/bench/viewers'),
    base: './',
    logLevel: 'warn',
    plugins: [react(), tailwindcss()],
    build: { outDir: OUT_DIR, emptyOutDir: true, target: 'safari16' },
  });
  const started: ChildProcess[] = [];
  const server = await serve(OUT_DIR, await freePort());
  const pagePort = (server.address() as { port: number }).port;
  try {
    const xvfb = await startXvfb();
    started.push(xvfb.process);
    const driverPort = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${driverPort}`, '--host=127.0.0.1'], {
      env: { ...process.env, DISPLAY: xvfb.display },
      stdio: 'ignore',
    });
    started.push(driver);
    const base = `http://127.0.0.1:${driverPort}`;
    for (let i = 0; i < 100; i += 1) {
      if (await fetch(`${base}/status`).then((r) => r.ok, () => false)) break;
      await sleep(100);
    }
    const session = (await webdriver(base, 'POST', '/session', { capabilities: { alwaysMatch: {} } })) as {
      sessionId: string;
    };
    const at = `/session/${session.sessionId}`;
    try {
      await webdriver(base, 'POST', `${at}/timeouts`, { script: STEP_TIMEOUT_MS, pageLoad: 60_000 });
      await webdriver(base, 'POST', `${at}/window/rect`, { width: 1280, height: 800 }).catch(() => undefined);
      await webdriver(base, 'POST', `${at}/url`, { url: `http://127.0.0.1:${pagePort}/` });
      for (let i = 0; i < 100 && (await webdriver(base, 'GET', `${at}/title`)) !== 'ready'; i += 1) await sleep(100);
      const run = (call: string) =>
        webdriver(base, 'POST', `${at}/execute/async`, {
          script: `const done = arguments[arguments.length - 1]; ${call}.then(done, (e) => done({ error: String(e) }));`,
          args: [],
        });
      if (process.argv.includes('--steps')) {
        console.log('Viewer steps:', JSON.stringify(await run('window.viewerSteps(100000)')));
        console.log('Table steps:', JSON.stringify(await run('window.tableSteps(100000)')));
        return;
      }
      const viewer = await run('window.viewerBench(100000)');
      console.log('Code viewer, 100,000-line JSON:', JSON.stringify(viewer, null, 2));
      const table = (await run('window.tableBench(100000)')) as { firstScreenMs: number };
      console.log('Data table, 100,000 rows x 8 columns:', JSON.stringify(table, null, 2));
      const plain = (await run('window.plainTableBench(100000)')) as { firstScreenMs: number };
      console.log('Plain HTML table, 100,000 rows x 8 columns:', JSON.stringify(plain, null, 2));
      console.log(
        `First screen: plain table ${plain.firstScreenMs} ms / data table ${table.firstScreenMs} ms = ${(
          plain.firstScreenMs / table.firstScreenMs
        ).toFixed(1)}x`,
      );
    } finally {
      await webdriver(base, 'DELETE', at).catch(() => undefined);
    }
  } finally {
    for (const child of started.reverse()) child.kill();
    server.close();
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
