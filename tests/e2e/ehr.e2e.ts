// The EHR views end to end: the real program, its page and the local openEHR test server.
// Run: node --import tsx --test tests/e2e/ehr.e2e.ts (after building; VINTREL_BINARY picks the program,
// VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { SEED_EHRS } from '../cdr/seed.ts';
import { startCdrServer, type CdrServer, type RecordedRequest } from '../cdr/server.ts';
import { launchVintrel, type VintrelSession } from './harness.ts';
import { FlowsPage } from './flowsPage.ts';

const BASE_PATH = '/mostrand/rest/openehr/v1';
const NO_CDR_URL = 'Set the CDR URL in Settings before making requests.';
const ALICE = SEED_EHRS.alice;
const BOB = SEED_EHRS.bob;
const NEW_EHR_ID = '0b6a2f4c-9d1e-4c3b-8a5f-6e7d8c9b0a12';
const REFUSED_HINT = 'The CDR server refused the connection';
const SHOTS = process.env.VINTREL_SHOTS_DIR ?? '';

let server: CdrServer;
let session: VintrelSession;
let page: FlowsPage;

before(
  async () => {
    server = await startCdrServer();
    session = await launchVintrel();
    page = new FlowsPage(session);
    await page.waitForText('Dashboard', 30_000);
  },
  { timeout: 90_000 },
);

after(
  async () => {
    await session?.close();
    await server?.stop();
  },
  { timeout: 30_000 },
);

function lastRequest(): RecordedRequest {
  const last = server.requests.at(-1);
  if (!last) throw new Error('the server received no request');
  return last;
}

async function shoot(name: string): Promise<void> {
  if (SHOTS) await session.screenshot(`${SHOTS}/ehr-${name}.png`);
}

async function lookUpById(ehrId: string, accept?: string): Promise<string> {
  await page.open('EHR', 'Get EHR by id');
  await page.type('EHR Id', ehrId);
  if (accept) await page.choose('Accept Header', accept);
  return submitAndWait('Submit');
}

/** Submits and waits for the status of this request, not the one still shown from before. */
async function submitAndWait(button: string): Promise<string> {
  const before = server.requests.length;
  await page.clickButton(button);
  for (let i = 0; i < 150 && server.requests.length === before; i++) await page.pause(100);
  return page.status();
}

describe('EHR views against the local server', () => {
  it('refuses to send anything before a CDR URL is set', { timeout: 60_000 }, async () => {
    await page.open('EHR', 'Get EHR by id');
    await page.type('EHR Id', ALICE.ehrId);
    await page.clickButton('Submit');
    await page.waitForText(NO_CDR_URL);
    assert.equal(await page.errorLine(), NO_CDR_URL);
    assert.deepEqual(server.requests, []);
    await shoot('get-ehr-by-id-no-connection');
  });

  it('sends a lookup with the connection saved in Settings', { timeout: 60_000 }, async () => {
    await page.open('Main Menu', 'Settings');
    await page.clickButton('Add connection');
    await page.type('Name', 'Local test CDR');
    await page.type('CDR URL', server.url + '/');
    await page.type('Username', server.username);
    await page.type('Password', server.password);
    await page.clickButton('Save Connection');
    await page.waitUntil(
      'return document.querySelector("footer")?.innerText.includes("Connected CDR : Local test CDR")',
    );

    assert.equal(await lookUpById(ALICE.ehrId), '200');
    const sent = lastRequest();
    assert.deepEqual(
      [sent.method, sent.path, sent.query],
      ['GET', `${BASE_PATH}/ehr/${ALICE.ehrId}`, null],
    );
    assert.equal(server.header(sent, 'Accept'), 'application/json');
    assert.equal(
      server.header(sent, 'Authorization'),
      `Basic ${Buffer.from(`${server.username}:${server.password}`).toString('base64')}`,
    );
    const shown = await page.viewerText();
    assert.ok(shown.includes('"ehr_id": {'));
    assert.match(shown, new RegExp(`\\n {4}"value": "${ALICE.ehrId}"`));
    await shoot('get-ehr-by-id');
  });

  it(
    'shows the status and the first lines of the answer without scrolling in the default window',
    { timeout: 60_000 },
    async () => {
      const frame = await session.executeScript<{ width: number; height: number; sidebar: number }>(
        `return { width: window.innerWidth, height: window.innerHeight,
                  sidebar: document.querySelector('aside')?.getBoundingClientRect().width ?? 0 };`,
      );
      assert.deepEqual([frame.width, frame.height], [1000, 600]);
      assert.ok(frame.sidebar > 200, `the sidebar is expanded (${frame.sidebar} px wide)`);

      assert.equal(await lookUpById(ALICE.ehrId), '200');
      await page.viewerText();
      // Each box must lie inside the window, and a body line inside the viewer's visible box too.
      const boxes = await session.executeScript<{ name: string; top: number; bottom: number }[]>(
        `const viewer = document.querySelector('[data-testid=code-viewer-scroll]').getBoundingClientRect();
         const pill = document.querySelector('[data-testid=status-pill]').getBoundingClientRect();
         const shown = [{ name: 'status', top: pill.top, bottom: pill.bottom }];
         document.querySelectorAll('[data-line-index]').forEach((line, i) => {
           if (i >= 3) return;
           const box = line.getBoundingClientRect();
           const inViewer = box.top >= viewer.top && box.bottom <= viewer.bottom;
           shown.push({ name: 'line ' + (i + 1), top: inViewer ? box.top : -1, bottom: box.bottom });
         });
         return shown;`,
      );
      assert.deepEqual(
        boxes.map((box) => box.name),
        ['status', 'line 1', 'line 2', 'line 3'],
      );
      for (const box of boxes) {
        assert.ok(
          box.top >= 0 && box.bottom <= frame.height,
          `${box.name} at ${box.top}..${box.bottom}`,
        );
      }
      await shoot('get-ehr-by-id-default-window');
    },
  );

  it(
    'creates an EHR from an empty editor and leads on to its EHR_STATUS',
    { timeout: 90_000 },
    async () => {
      await page.open('EHR', 'Create EHR');
      await shoot('create-ehr-editor');
      server.clearRequests();
      assert.equal(await submitAndWait('Create'), '201');
      const sent = lastRequest();
      assert.deepEqual([sent.method, sent.path, sent.body], ['POST', `${BASE_PATH}/ehr`, '']);
      assert.equal(server.header(sent, 'Content-Type'), undefined);
      assert.equal(server.header(sent, 'Prefer'), 'return=representation');
      const created = (await page.viewerText()).match(
        /"ehr_id": \{\s+"value": "([0-9a-f-]{36})"/,
      )?.[1];
      assert.notEqual(created, undefined);
      await shoot('create-ehr-response');

      assert.equal(await lookUpById(created ?? ''), '200');
      await page.clickButton('Get EHR_STATUS');
      await page.waitUntil(
        'return document.querySelector("header h1")?.textContent === "Get EHR_STATUS at time"',
      );
    },
  );

  it('answers a second creation with the same id with 409', { timeout: 60_000 }, async () => {
    await page.open('EHR', 'Create EHR with id');
    await page.type('EHR Id', ` ${NEW_EHR_ID} `);
    assert.equal(await submitAndWait('Create'), '201');
    assert.equal(lastRequest().path, `${BASE_PATH}/ehr/${NEW_EHR_ID}`);

    await page.clickText('[role=tab]', 'EHR_STATUS');
    await page.clickButton('Create');
    await page.waitUntil(
      'return document.querySelector("[data-testid=status-pill]")?.textContent === "409"',
    );
    assert.equal(await page.errorLine(), 'Request failed with status 409');
    assert.equal(server.requests.filter((r) => r.method === 'PUT').length, 2);
    await shoot('create-ehr-with-id-409');
  });

  it(
    'refuses a subject lookup with a blank field and sends nothing',
    { timeout: 60_000 },
    async () => {
      await page.open('EHR', 'Get EHR by subject id and namespace');
      server.clearRequests();
      await page.type('Subject Id', '   ');
      await page.type('Subject Namespace', BOB.namespace);
      await page.clickButton('Submit');
      await page.waitForText('Subject Id and Subject Namespace are both required.');
      assert.deepEqual(server.requests, []);

      await page.type('Subject Id', BOB.subjectId);
      assert.equal(await submitAndWait('Submit'), '200');
      assert.equal(
        lastRequest().query,
        `subject_id=${BOB.subjectId}&subject_namespace=${BOB.namespace}`,
      );
      assert.ok((await page.viewerText()).includes(BOB.ehrId));
      await shoot('get-ehr-by-subject');
    },
  );

  it('shows an XML answer as indented XML', { timeout: 60_000 }, async () => {
    assert.equal(await lookUpById(ALICE.ehrId, 'application/xml'), '200');
    assert.equal(server.header(lastRequest(), 'Accept'), 'application/xml');
    const lines = (await page.viewerText()).split('\n').filter((line) => line.trim() !== '');
    assert.equal(lines[0]?.trim().startsWith('<'), true);
    assert.equal(
      lines.some((line) => /^ {2}<\w/.test(line)),
      true,
    );
    // No JSON, so no EHR id to lead on with.
    const disabled = await page.session.executeScript(
      'return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Get EHR_STATUS")?.disabled',
    );
    assert.equal(disabled, true);
    await shoot('get-ehr-by-id-xml');
  });

  it(
    'lists the requests newest first with the credential masked, and replays one',
    { timeout: 60_000 },
    async () => {
      const newest = lastRequest();
      await page.open('Main Menu', 'Request History');
      const firstRow = await page.locate('main li button', '', false);
      assert.ok((await page.textOf(firstRow)).includes(newest.path.replace(BASE_PATH, '')));
      await page.session.click(await page.session.findElement(firstRow));
      await page.waitForText('Basic <redacted>');
      assert.ok(
        !(await page.bodyText()).includes(
          Buffer.from(`${server.username}:`).toString('base64').slice(0, 8),
        ),
      );

      const before = server.requests.length;
      await page.clickButton('Replay');
      assert.equal(await page.status(), '200');
      assert.equal(server.requests.length, before + 1);
      const replayed = lastRequest();
      assert.deepEqual([replayed.method, replayed.path], [newest.method, newest.path]);
      assert.match(server.header(replayed, 'Authorization') ?? '', /^Basic /);
      await shoot('request-history');
    },
  );

  it('shows hostile server text as text and runs none of it', { timeout: 60_000 }, async () => {
    await page.session.executeScript(
      'window.alert = () => { window.__e2eAlerts = (window.__e2eAlerts || 0) + 1; }',
    );
    server.setBehaviour({ hostile: true, match: { path: `/ehr/${ALICE.ehrId}` } });
    assert.equal(await lookUpById(ALICE.ehrId), '200');
    assert.ok((await page.viewerText()).includes(`<script>alert('x')</script>`));

    const xml =
      `<ehr note="&quot;&gt;&lt;img src=x onerror=&quot;window.__e2ePwned=1&quot;&gt;" raw="<img src=x onerror=window.__e2ePwned=2>">` +
      `<v>&lt;script&gt;window.__e2ePwned=3&lt;/script&gt;</v><w><![CDATA[<img src=x onerror="window.__e2ePwned=4">]]></w></ehr>`;
    server.setBehaviour({
      respond: { status: 200, body: xml, headers: { 'Content-Type': 'application/xml' } },
    });
    assert.equal(await lookUpById(ALICE.ehrId, 'application/xml'), '200');
    const shown = await page.viewerText();
    assert.ok(shown.includes('raw="<img src=x onerror=window.__e2ePwned=2>"'));
    assert.ok(shown.includes('<![CDATA[<img src=x onerror="window.__e2ePwned=4">]]>'));
    // Diagnostics and history show the same texts; give any injected handler time to fire.
    await page.pause(500);
    const traces = await page.session.executeScript(
      'return [window.__e2eAlerts ?? null, window.__e2ePwned ?? null, document.querySelectorAll("main img, main script").length]',
    );
    assert.deepEqual(traces, [null, null, 0]);
    server.setBehaviour({});
    await shoot('hostile');
  });

  it('shows a 20 MB answer and stays responsive meanwhile', { timeout: 180_000 }, async () => {
    const big = 'big-result-set';
    server.setBehaviour({
      largeBodyBytes: 20 * 1024 * 1024,
      delayMs: 1500,
      match: { path: `/ehr/${big}` },
    });
    await page.open('EHR', 'Get EHR by id');
    await page.type('EHR Id', big);
    await page.clickButton('Submit');
    await page.waitForText('Loading...');

    // While the large answer is on its way, another view sends and shows its own request.
    await page.open('EHR', 'Get EHR by subject id and namespace');
    await page.type('Subject Id', BOB.subjectId);
    await page.type('Subject Namespace', BOB.namespace);
    await page.clickButton('Submit');
    assert.equal(await page.status(), '200');
    await page.waitUntil(
      `return JSON.parse(localStorage.getItem('mostrand-gui:request-history') || '[]').some((e) => e.url.endsWith('/ehr/${big}') && e.status === 200)`,
      [],
      60_000,
    );

    await page.open('EHR', 'Get EHR by id');
    await page.type('EHR Id', big);
    await page.clickButton('Submit');
    assert.equal(await page.status(60_000), '200');
    await page.waitForText('00000000-0000-4000-8000-000000000000', 30_000);
    await shoot('large-response');

    server.setBehaviour({});
    await page.type('EHR Id', BOB.ehrId);
    await page.clickButton('Submit');
    await page.waitUntil(
      `return document.body.innerText.includes(${JSON.stringify(`"value": "${BOB.ehrId}"`)})`,
      [],
      30_000,
    );
  });

  it('explains a refused connection once the server has stopped', { timeout: 60_000 }, async () => {
    await server.stop();
    await page.open('EHR', 'Get EHR by id');
    await page.type('EHR Id', ALICE.ehrId);
    await page.clickButton('Submit');
    await page.waitForText(REFUSED_HINT);
    const statusShown = await page.session.executeScript(
      'return !!document.querySelector("[data-testid=status-pill]")',
    );
    assert.equal(statusShown, false);
    const line = await page.errorLine();
    assert.ok(line.includes(`Request to ${server.url}${BASE_PATH}/ehr/${ALICE.ehrId} failed`));
    await shoot('server-stopped');
  });
});
