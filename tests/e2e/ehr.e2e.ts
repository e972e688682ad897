// The EHR views end to end: the real program, its page and the local openEHR test server.
// Run: node --import tsx --test tests/e2e/ehr.e2e.ts (after building; VINTREL_BINARY picks the program,
// VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { SEED_EHRS } from '../cdr/seed.ts';
import { connectInSettings, flowSuite } from './flowSuite.ts';

const BASE_PATH = '/mostrand/rest/openehr/v1';
const NO_CDR_URL = 'Set the CDR URL in Settings before making requests.';
const ALICE = SEED_EHRS.alice;
const BOB = SEED_EHRS.bob;
const NEW_EHR_ID = '0b6a2f4c-9d1e-4c3b-8a5f-6e7d8c9b0a12';
const REFUSED_HINT = 'The CDR server refused the connection';

// No connection at the start: the first test checks that nothing is sent without one.
const suite = flowSuite({ name: 'ehr' });
const { lastRequest, shoot, submit } = suite;

async function lookUpById(ehrId: string, accept?: string): Promise<string> {
  await suite.page.open('EHR', 'Get EHR by id');
  await suite.page.type('EHR Id', ehrId);
  if (accept) await suite.page.choose('Accept Header', accept);
  return submit('Submit');
}

describe('EHR views against the local server', () => {
  it('refuses to send anything before a CDR URL is set', { timeout: 60_000 }, async () => {
    await suite.page.open('EHR', 'Get EHR by id');
    await suite.page.type('EHR Id', ALICE.ehrId);
    await suite.page.clickButton('Submit');
    await suite.page.waitForText(NO_CDR_URL);
    assert.equal(await suite.page.errorLine(), NO_CDR_URL);
    assert.deepEqual(suite.server.requests, []);
    await shoot('get-ehr-by-id-no-connection');
  });

  it('sends a lookup with the connection saved in Settings', { timeout: 60_000 }, async () => {
    await connectInSettings(suite, suite.server.url + '/');

    assert.equal(await lookUpById(ALICE.ehrId), '200');
    const sent = lastRequest();
    assert.deepEqual(
      [sent.method, sent.path, sent.query],
      ['GET', `${BASE_PATH}/ehr/${ALICE.ehrId}`, null],
    );
    assert.equal(suite.server.header(sent, 'Accept'), 'application/json');
    assert.equal(
      suite.server.header(sent, 'Authorization'),
      `Basic ${Buffer.from(`${suite.server.username}:${suite.server.password}`).toString('base64')}`,
    );
    const shown = await suite.page.viewerText();
    assert.ok(shown.includes('"ehr_id": {'));
    assert.match(shown, new RegExp(`\\n {4}"value": "${ALICE.ehrId}"`));
    await shoot('get-ehr-by-id');
  });

  it(
    'shows the status and the first lines of the answer without scrolling in the default window',
    { timeout: 60_000 },
    async () => {
      const frame = await suite.session.executeScript<{
        width: number;
        height: number;
        sidebar: number;
      }>(
        `return { width: window.innerWidth, height: window.innerHeight,
                  sidebar: document.querySelector('aside')?.getBoundingClientRect().width ?? 0 };`,
      );
      assert.deepEqual([frame.width, frame.height], [1000, 600]);
      assert.ok(frame.sidebar > 200, `the sidebar is expanded (${frame.sidebar} px wide)`);

      assert.equal(await lookUpById(ALICE.ehrId), '200');
      await suite.page.viewerText();
      // Each box must lie inside the window, and a body line inside the viewer's visible box too.
      // Measured again (a bounded number of times) while a busy machine still lays the page out.
      const measure = () =>
        suite.session.executeScript<{ name: string; top: number; bottom: number }[]>(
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
      const inView = (shown: { top: number; bottom: number }[]) =>
        shown.length === 4 && shown.every((box) => box.top >= 0 && box.bottom <= frame.height);
      let boxes = await measure();
      for (let i = 0; i < 20 && !inView(boxes); i++) {
        await suite.page.pause(250);
        boxes = await measure();
      }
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
      await suite.page.open('EHR', 'Create EHR');
      await shoot('create-ehr-editor');
      suite.server.clearRequests();
      assert.equal(await submit('Create'), '201');
      const sent = lastRequest();
      assert.deepEqual([sent.method, sent.path, sent.body], ['POST', `${BASE_PATH}/ehr`, '']);
      assert.equal(suite.server.header(sent, 'Content-Type'), undefined);
      assert.equal(suite.server.header(sent, 'Prefer'), 'return=representation');
      const created = (await suite.page.viewerText()).match(
        /"ehr_id": \{\s+"value": "([0-9a-f-]{36})"/,
      )?.[1];
      assert.notEqual(created, undefined);
      await shoot('create-ehr-response');

      assert.equal(await lookUpById(created ?? ''), '200');
      await suite.page.clickButton('Get EHR_STATUS');
      await suite.page.waitUntil(
        'return document.querySelector("header h1")?.textContent === "Get EHR_STATUS at time"',
      );
    },
  );

  it('answers a second creation with the same id with 409', { timeout: 60_000 }, async () => {
    await suite.page.open('EHR', 'Create EHR with id');
    await suite.page.type('EHR Id', ` ${NEW_EHR_ID} `);
    assert.equal(await submit('Create'), '201');
    assert.equal(lastRequest().path, `${BASE_PATH}/ehr/${NEW_EHR_ID}`);

    await suite.page.clickText('[role=tab]', 'EHR_STATUS');
    await suite.page.clickButton('Create');
    await suite.page.waitUntil(
      'return document.querySelector("[data-testid=status-pill]")?.textContent === "409"',
    );
    assert.equal(await suite.page.errorLine(), 'Request failed with status 409');
    assert.equal(suite.server.requests.filter((r) => r.method === 'PUT').length, 2);
    await shoot('create-ehr-with-id-409');
  });

  it(
    'refuses a subject lookup with a blank field and sends nothing',
    { timeout: 60_000 },
    async () => {
      await suite.page.open('EHR', 'Get EHR by subject id and namespace');
      suite.server.clearRequests();
      await suite.page.type('Subject Id', '   ');
      await suite.page.type('Subject Namespace', BOB.namespace);
      await suite.page.clickButton('Submit');
      await suite.page.waitForText('Subject Id and Subject Namespace are both required.');
      assert.deepEqual(suite.server.requests, []);

      await suite.page.type('Subject Id', BOB.subjectId);
      assert.equal(await submit('Submit'), '200');
      assert.equal(
        lastRequest().query,
        `subject_id=${BOB.subjectId}&subject_namespace=${BOB.namespace}`,
      );
      assert.ok((await suite.page.viewerText()).includes(BOB.ehrId));
      await shoot('get-ehr-by-subject');
    },
  );

  it('shows an XML answer as indented XML', { timeout: 60_000 }, async () => {
    assert.equal(await lookUpById(ALICE.ehrId, 'application/xml'), '200');
    assert.equal(suite.server.header(lastRequest(), 'Accept'), 'application/xml');
    const lines = (await suite.page.viewerText()).split('\n').filter((line) => line.trim() !== '');
    assert.equal(lines[0]?.trim().startsWith('<'), true);
    assert.equal(
      lines.some((line) => /^ {2}<\w/.test(line)),
      true,
    );
    // No JSON, so no EHR id to lead on with.
    const disabled = await suite.page.session.executeScript(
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
      await suite.page.open('Main Menu', 'Request History');
      const firstRow = await suite.page.locate('main li button', '', false);
      assert.ok((await suite.page.textOf(firstRow)).includes(newest.path.replace(BASE_PATH, '')));
      await suite.page.session.click(await suite.page.session.findElement(firstRow));
      await suite.page.waitForText('Basic <redacted>');
      assert.ok(
        !(await suite.page.bodyText()).includes(
          Buffer.from(`${suite.server.username}:`).toString('base64').slice(0, 8),
        ),
      );

      const before = suite.server.requests.length;
      await suite.page.clickButton('Replay');
      assert.equal(await suite.page.status(), '200');
      assert.equal(suite.server.requests.length, before + 1);
      const replayed = lastRequest();
      assert.deepEqual([replayed.method, replayed.path], [newest.method, newest.path]);
      assert.match(suite.server.header(replayed, 'Authorization') ?? '', /^Basic /);
      await shoot('request-history');
    },
  );

  it('shows hostile server text as text and runs none of it', { timeout: 60_000 }, async () => {
    await suite.page.session.executeScript(
      'window.alert = () => { window.__e2eAlerts = (window.__e2eAlerts || 0) + 1; }',
    );
    suite.server.setBehaviour({ hostile: true, match: { path: `/ehr/${ALICE.ehrId}` } });
    assert.equal(await lookUpById(ALICE.ehrId), '200');
    assert.ok((await suite.page.viewerText()).includes(`<script>alert('x')</script>`));

    const xml =
      `<ehr note="&quot;&gt;&lt;img src=x onerror=&quot;window.__e2ePwned=1&quot;&gt;" raw="<img src=x onerror=window.__e2ePwned=2>">` +
      `<v>&lt;script&gt;window.__e2ePwned=3&lt;/script&gt;</v><w><![CDATA[<img src=x onerror="window.__e2ePwned=4">]]></w></ehr>`;
    suite.server.setBehaviour({
      respond: { status: 200, body: xml, headers: { 'Content-Type': 'application/xml' } },
    });
    assert.equal(await lookUpById(ALICE.ehrId, 'application/xml'), '200');
    const shown = await suite.page.viewerText();
    assert.ok(shown.includes('raw="<img src=x onerror=window.__e2ePwned=2>"'));
    assert.ok(shown.includes('<![CDATA[<img src=x onerror="window.__e2ePwned=4">]]>'));
    // Diagnostics and history show the same texts; give any injected handler time to fire.
    await suite.page.pause(500);
    const traces = await suite.page.session.executeScript(
      'return [window.__e2eAlerts ?? null, window.__e2ePwned ?? null, document.querySelectorAll("main img, main script").length]',
    );
    assert.deepEqual(traces, [null, null, 0]);
    suite.server.setBehaviour({});
    await shoot('hostile');
  });

  it('shows a 20 MB answer and stays responsive meanwhile', { timeout: 180_000 }, async () => {
    const big = 'big-result-set';
    suite.server.setBehaviour({
      largeBodyBytes: 20 * 1024 * 1024,
      delayMs: 1500,
      match: { path: `/ehr/${big}` },
    });
    await suite.page.open('EHR', 'Get EHR by id');
    await suite.page.type('EHR Id', big);
    await suite.page.clickButton('Submit');
    await suite.page.waitForText('Loading...');

    // While the large answer is on its way, another view sends and shows its own request.
    await suite.page.open('EHR', 'Get EHR by subject id and namespace');
    await suite.page.type('Subject Id', BOB.subjectId);
    await suite.page.type('Subject Namespace', BOB.namespace);
    await suite.page.clickButton('Submit');
    assert.equal(await suite.page.status(), '200');
    await suite.page.waitUntil(
      `return JSON.parse(localStorage.getItem('mostrand-gui:request-history') || '[]').some((e) => e.url.endsWith('/ehr/${big}') && e.status === 200)`,
      [],
      60_000,
    );

    await suite.page.open('EHR', 'Get EHR by id');
    await suite.page.type('EHR Id', big);
    await suite.page.clickButton('Submit');
    assert.equal(await suite.page.status(60_000), '200');
    await suite.page.waitForText('00000000-0000-4000-8000-000000000000', 30_000);
    await shoot('large-response');

    suite.server.setBehaviour({});
    await suite.page.type('EHR Id', BOB.ehrId);
    await suite.page.clickButton('Submit');
    await suite.page.waitUntil(
      `return document.body.innerText.includes(${JSON.stringify(`"value": "${BOB.ehrId}"`)})`,
      [],
      30_000,
    );
  });

  it(
    'keeps a JSON answer exactly as the server wrote it: text beyond ASCII, escapes, a 2 MB line',
    { timeout: 120_000 },
    async () => {
      const id = 'exact-body';
      const body =
        '{"ehr_id":{"value":"é 😀 中文 \\ud83d\\ude00 \\u00e9"},' +
        '"escapes":"quote \\" backslash \\\\ tab \\t feed \\n nul \\u0000 sep \\u2028 <b>&amp;</b>",' +
        `"long":"${'0123456789abcdef'.repeat(128 * 1024)}","numbers":[1.0,-2.5e-7,1E5,0.1]}`;
      suite.server.setBehaviour({
        respond: { status: 200, body, headers: { 'content-type': 'application/json' } },
        match: { path: `/ehr/${id}` },
      });
      await suite.page.open('EHR', 'Get EHR by id');
      await suite.page.type('EHR Id', id);
      assert.equal(await submit('Submit'), '200');
      const expected = JSON.stringify(JSON.parse(body), null, 2);
      // The drawn lines are the first lines of the re-indented answer...
      await suite.page.viewerText();
      const drawn = await suite.session.executeScript<string[]>(
        'return [...document.querySelectorAll("[data-line-index] .whitespace-pre")].map((line) => line.textContent)',
      );
      assert.deepEqual(drawn.slice(0, 4), expected.split('\n').slice(0, 4));
      // ...and the copied text is all of it, to the byte.
      await suite.page.clickButton('Copy');
      await suite.page.waitForText('Copied');
      const copied = await suite.session.x11('xclip', ['-o', '-selection', 'clipboard']);
      assert.ok(
        Buffer.from(copied).equals(Buffer.from(expected)),
        `copied ${copied.length} characters, expected ${expected.length}`,
      );
      suite.server.setBehaviour({});
    },
  );

  it('explains a refused connection once the server has stopped', { timeout: 60_000 }, async () => {
    await suite.server.stop();
    await suite.page.open('EHR', 'Get EHR by id');
    await suite.page.type('EHR Id', ALICE.ehrId);
    await suite.page.clickButton('Submit');
    await suite.page.waitForText(REFUSED_HINT);
    const statusShown = await suite.page.session.executeScript(
      'return !!document.querySelector("[data-testid=status-pill]")',
    );
    assert.equal(statusShown, false);
    const line = await suite.page.errorLine();
    assert.ok(
      line.includes(`Request to ${suite.server.url}${BASE_PATH}/ehr/${ALICE.ehrId} failed`),
    );
    await shoot('server-stopped');
  });
});
