// The set-up the end-to-end flow files share: the local test server, the program on a data
// folder of its own, its page at the Dashboard, and the hooks that end them. Every wait is bounded.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';
import {
  startCdrServer,
  type CdrServer,
  type CdrServerOptions,
  type RecordedRequest,
} from '../cdr/server.ts';
import { FlowsPage } from './flowsPage.ts';
import { launchVintrel, makeDataDir, type LaunchOptions, type VintrelSession } from './launch.ts';

export interface FlowSuiteOptions {
  /** Names the screenshots (`<name>-<shot>.png` under VINTREL_SHOTS_DIR) and the scratch folder. */
  name: string;
  server?: CdrServerOptions;
  /** Launch options besides the data folder, which the suite keeps (env such as TZ or LANG). */
  launch?: Omit<LaunchOptions, 'dataDir'>;
  /** Runs once the Dashboard shows, before the first test (a connection, files to offer). */
  ready?: (suite: FlowSuite) => Promise<void>;
  /** Makes a scratch folder for files the tests write, removed at the end. */
  scratch?: boolean;
  /** The time the set-up may take (default 90 s). */
  timeoutMs?: number;
}

export interface FlowSuite {
  readonly server: CdrServer;
  readonly session: VintrelSession;
  readonly page: FlowsPage;
  /** The scratch folder (with the scratch option), else the empty text. */
  readonly scratch: string;
  /** The program's HOME and XDG folders. */
  readonly dataDir: string;
  /** The newest request the server received. */
  lastRequest(): RecordedRequest;
  /** Saves a screenshot when VINTREL_SHOTS_DIR is set. */
  shoot(name: string): Promise<void>;
  /** Waits until the server has seen more than `before` requests, then for the shown status. */
  statusAfter(before: number): Promise<string>;
  /** Clicks the button and answers the status of the request it sends, not an earlier one. */
  submit(button: string): Promise<string>;
  /** Waits for the first request after `from` that matches. */
  requestAfter(
    from: number,
    matches: (r: RecordedRequest) => boolean,
    what?: string,
  ): Promise<RecordedRequest>;
  /** Closes the program and launches it again on the same data folder, up to the Dashboard. */
  restart(): Promise<void>;
}

/** Registers the before and after hooks of a flow file and answers what its tests use. */
export function flowSuite(options: FlowSuiteOptions): FlowSuite {
  const shots = process.env.VINTREL_SHOTS_DIR ?? '';
  let server: CdrServer | undefined;
  let session: VintrelSession | undefined;
  let page: FlowsPage | undefined;
  let dataDir = '';
  let scratch = '';

  const started = <T>(value: T | undefined): T => {
    if (value === undefined) throw new Error('the suite has not started');
    return value;
  };

  async function launch(): Promise<void> {
    session = await launchVintrel({ ...options.launch, dataDir });
    page = new FlowsPage(session);
    await page.waitForText('Dashboard', 30_000);
  }

  const suite: FlowSuite = {
    get server() {
      return started(server);
    },
    get session() {
      return started(session);
    },
    get page() {
      return started(page);
    },
    get scratch() {
      return scratch;
    },
    get dataDir() {
      return dataDir;
    },
    lastRequest() {
      const last = suite.server.requests.at(-1);
      if (!last) throw new Error('the server received no request');
      return last;
    },
    async shoot(name) {
      if (shots) await suite.session.screenshot(`${shots}/${options.name}-${name}.png`);
    },
    async statusAfter(before) {
      for (let i = 0; i < 150 && suite.server.requests.length === before; i++) {
        await suite.page.pause(100);
      }
      return suite.page.status();
    },
    async submit(button) {
      const before = suite.server.requests.length;
      await suite.page.clickButton(button);
      return suite.statusAfter(before);
    },
    async requestAfter(from, matches, what = 'the awaited request') {
      for (let i = 0; i < 200; i++) {
        const found = suite.server.requests.slice(from).find(matches);
        if (found) return found;
        await suite.page.pause(100);
      }
      throw new Error(`the server received no request for ${what}`);
    },
    async restart() {
      await suite.session.close();
      await launch();
    },
  };

  before(
    async () => {
      server = await startCdrServer(options.server);
      dataDir = makeDataDir();
      if (options.scratch) scratch = mkdtempSync(join(tmpdir(), `vintrel-${options.name}-`));
      await launch();
      await options.ready?.(suite);
    },
    { timeout: options.timeoutMs ?? 90_000 },
  );

  after(
    async () => {
      await session?.close();
      await server?.stop();
      for (const dir of [dataDir, scratch]) if (dir) rmSync(dir, { recursive: true, force: true });
    },
    { timeout: 30_000 },
  );

  return suite;
}

/** Adds the test server as "Local test CDR" in Settings and waits until it is the active one. */
export async function connectInSettings(suite: FlowSuite, url = suite.server.url): Promise<void> {
  const { server, page } = suite;
  await page.saveConnection('Local test CDR', url, server.username, server.password);
}

/**
 * A suite's options for the window's default size (1000×600), connected to the test server, on
 * a screen with room for a wider window where a test widens it.
 */
export const CONNECTED_AT_DEFAULT_SIZE: Pick<FlowSuiteOptions, 'launch' | 'ready'> = {
  launch: { screen: { width: 1600, height: 1000 } },
  ready: async (ready) => {
    await ready.page.resizeWindow(1000, 600);
    await connectInSettings(ready);
  },
};
