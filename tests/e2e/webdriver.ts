// Plain WebDriver HTTP against a WebKitWebDriver session: scripts, elements, waits. Every call
// and every wait is bounded.
import { sleep } from '../tools/processes.ts';

export interface CommandEnvelope {
  ok: boolean;
  value?: unknown;
  error?: unknown;
}

/** What a test does through WebDriver in the program's window. */
export interface WebDriverSession {
  executeScript<T = unknown>(script: string, args?: unknown[]): Promise<T>;
  executeAsyncScript<T = unknown>(script: string, args?: unknown[]): Promise<T>;
  /** Sends one command through the page's channel and returns the host's reply envelope. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<CommandEnvelope>;
  findElement(css: string): Promise<string>;
  findElements(css: string): Promise<string[]>;
  /** Waits until an element matching css exists; returns it. */
  waitForElement(css: string, timeoutMs?: number): Promise<string>;
  click(element: string): Promise<void>;
  sendKeys(element: string, text: string): Promise<void>;
  clear(element: string): Promise<void>;
  text(element: string): Promise<string>;
  attribute(element: string, name: string): Promise<string | null>;
  title(): Promise<string>;
  url(): Promise<string>;
  navigate(url: string): Promise<void>;
  /** Moves the WebDriver calls into a frame element of the page, or back to the top with null. */
  switchToFrame(element: string | null): Promise<void>;
  reload(): Promise<void>;
  /** Polls a script until it returns a truthy value; returns that value. */
  waitFor<T>(script: string, timeoutMs?: number, args?: unknown[]): Promise<T>;
}

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

/** One WebDriver call; answers its value or throws with the driver's error. */
export async function webDriverRequest(
  base: string,
  method: string,
  path: string,
  body: unknown,
  timeoutMs: number,
): Promise<unknown> {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeoutMs),
  });
  const text = await response.text();
  const parsed = text ? (JSON.parse(text) as { value?: unknown }) : {};
  const value = parsed.value as { error?: string; message?: string } | undefined;
  if (!response.ok) {
    throw new Error(
      `WebDriver ${method} ${path} failed (${response.status}): ${value?.error}: ${value?.message}`,
    );
  }
  return parsed.value;
}

/** Polls the driver's status until it is ready, the deadline passes or `gone()` says it ended. */
export async function waitForDriverReady(
  base: string,
  timeoutMs: number,
  gone: () => boolean,
  log: () => string,
): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const ready = await webDriverRequest(base, 'GET', '/status', undefined, 1000).then(
      (v) => (v as { ready?: boolean }).ready === true,
      () => false,
    );
    if (ready) return;
    if (Date.now() > deadline || gone())
      throw new Error(`WebKitWebDriver did not become ready: ${log()}`);
    await sleep(50);
  }
}

/** Opens a session that starts `binary` with `args`; answers its id. */
export async function createWebDriverSession(
  base: string,
  binary: string,
  args: string[],
  timeoutMs: number,
): Promise<string> {
  const created = (await webDriverRequest(
    base,
    'POST',
    '/session',
    { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } } },
    timeoutMs,
  )) as { sessionId: string };
  return created.sessionId;
}

export function deleteWebDriverSession(base: string, sessionId: string): Promise<void> {
  return webDriverRequest(base, 'DELETE', `/session/${sessionId}`, undefined, 10_000).then(
    () => undefined,
    () => undefined,
  );
}

/** The calls of an open session, each bounded by timeoutMs. */
export function webDriverSession(
  base: string,
  sessionId: string,
  timeoutMs: number,
): WebDriverSession {
  const call = (method: string, path: string, body?: unknown) =>
    webDriverRequest(base, method, `/session/${sessionId}${path}`, body, timeoutMs);
  const elementOf = (value: unknown) => (value as Record<string, string>)[ELEMENT_KEY] as string;

  const session: WebDriverSession = {
    executeScript: async <T>(script: string, args: unknown[] = []) =>
      (await call('POST', '/execute/sync', { script, args })) as T,
    executeAsyncScript: async <T>(script: string, args: unknown[] = []) =>
      (await call('POST', '/execute/async', { script, args })) as T,
    invoke: (cmd, args = {}) =>
      session.executeAsyncScript<CommandEnvelope>(
        `const done = arguments[arguments.length - 1];
         window.webkit.messageHandlers.vintrel.postMessage({ cmd: arguments[0], args: arguments[1] })
           .then(done, (e) => done({ ok: false, error: 'channel rejected: ' + String(e) }));`,
        [cmd, args],
      ),
    findElement: async (css) =>
      elementOf(await call('POST', '/element', { using: 'css selector', value: css })),
    findElements: async (css) =>
      ((await call('POST', '/elements', { using: 'css selector', value: css })) as unknown[]).map(
        elementOf,
      ),
    waitForElement: async (css, wait = 10_000) => {
      const until = Date.now() + wait;
      for (;;) {
        const found = await session.findElements(css);
        if (found[0]) return found[0];
        if (Date.now() > until) throw new Error(`no element matches ${css} after ${wait} ms`);
        await sleep(100);
      }
    },
    click: async (element) => void (await call('POST', `/element/${element}/click`, {})),
    sendKeys: async (element, text) =>
      void (await call('POST', `/element/${element}/value`, { text })),
    clear: async (element) => void (await call('POST', `/element/${element}/clear`, {})),
    text: async (element) => (await call('GET', `/element/${element}/text`)) as string,
    attribute: async (element, name) =>
      (await call('GET', `/element/${element}/attribute/${name}`)) as string | null,
    title: async () => (await call('GET', '/title')) as string,
    url: async () => (await call('GET', '/url')) as string,
    navigate: async (url) => void (await call('POST', '/url', { url })),
    switchToFrame: async (element) =>
      void (await call('POST', '/frame', { id: element ? { [ELEMENT_KEY]: element } : null })),
    reload: async () => void (await call('POST', '/refresh', {})),
    waitFor: async <T>(script: string, wait = 10_000, args: unknown[] = []) => {
      const until = Date.now() + wait;
      for (;;) {
        const value = await session.executeScript<T>(script, args);
        if (value) return value;
        if (Date.now() > until) throw new Error(`condition not met after ${wait} ms: ${script}`);
        await sleep(100);
      }
    },
  };
  return session;
}
