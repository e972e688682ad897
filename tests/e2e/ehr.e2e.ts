// The EHR views end to end: the real program, its page and the local openEHR test server.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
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
const SHOTS = process.env.VINTREL_E2E_SHOTS ?? '';

let server: CdrServer;
let session: VintrelSession;
let page: FlowsPage;

beforeAll(async () => {
  server = await startCdrServer();
  session = await launchVintrel();
  page = new FlowsPage(session);
  await page.waitForText('Dashboard', 30_000);
}, 90_000);

afterAll(async () => {
  await session?.close();
  await server?.stop();
}, 30_000);

function lastRequest(): RecordedRequest {
  const last = server.requests.at(-1);
  if (!last) throw new Error('the server received no request');
  return last;
}

async function shoot(name: string): Promise<void> {
  if (SHOTS) await session.screenshot(`${SHOTS}/${name}.png`);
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
  it('refuses to send anything before a CDR URL is set', async () => {
    await page.open('EHR', 'Get EHR by id');
    await page.type('EHR Id', ALICE.ehrId);
    await page.clickButton('Submit');
    await page.waitForText(NO_CDR_URL);
    expect(await page.errorLine()).toBe(NO_CDR_URL);
    expect(server.requests).toEqual([]);
    await shoot('get-ehr-by-id-no-connection');
  }, 60_000);

  it('sends a lookup with the connection saved in Settings', async () => {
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

    expect(await lookUpById(ALICE.ehrId)).toBe('200');
    const sent = lastRequest();
    expect([sent.method, sent.path, sent.query]).toEqual([
      'GET',
      `${BASE_PATH}/ehr/${ALICE.ehrId}`,
      null,
    ]);
    expect(server.header(sent, 'Accept')).toBe('application/json');
    expect(server.header(sent, 'Authorization')).toBe(
      `Basic ${Buffer.from(`${server.username}:${server.password}`).toString('base64')}`,
    );
    const shown = await page.viewerText();
    expect(shown).toContain('"ehr_id": {');
    expect(shown).toMatch(new RegExp(`\\n {4}"value": "${ALICE.ehrId}"`));
    await shoot('get-ehr-by-id');
  }, 60_000);

  it('creates an EHR from an empty editor and leads on to its EHR_STATUS', async () => {
    await page.open('EHR', 'Create EHR');
    await shoot('create-ehr-editor');
    server.clearRequests();
    expect(await submitAndWait('Create')).toBe('201');
    const sent = lastRequest();
    expect([sent.method, sent.path, sent.body]).toEqual(['POST', `${BASE_PATH}/ehr`, '']);
    expect(server.header(sent, 'Content-Type')).toBeUndefined();
    expect(server.header(sent, 'Prefer')).toBe('return=representation');
    const created = (await page.viewerText()).match(
      /"ehr_id": \{\s+"value": "([0-9a-f-]{36})"/,
    )?.[1];
    expect(created).toBeDefined();
    await shoot('create-ehr-response');

    expect(await lookUpById(created ?? '')).toBe('200');
    await page.clickButton('Get EHR_STATUS');
    await page.waitUntil(
      'return document.querySelector("header h1")?.textContent === "Get EHR_STATUS at time"',
    );
  }, 90_000);

  it('answers a second creation with the same id with 409', async () => {
    await page.open('EHR', 'Create EHR with id');
    await page.type('EHR Id', ` ${NEW_EHR_ID} `);
    expect(await submitAndWait('Create')).toBe('201');
    expect(lastRequest().path).toBe(`${BASE_PATH}/ehr/${NEW_EHR_ID}`);

    await page.clickText('[role=tab]', 'EHR_STATUS');
    await page.clickButton('Create');
    await page.waitUntil(
      'return document.querySelector("[data-testid=status-pill]")?.textContent === "409"',
    );
    expect(await page.errorLine()).toBe('Request failed with status 409');
    expect(server.requests.filter((r) => r.method === 'PUT')).toHaveLength(2);
    await shoot('create-ehr-with-id-409');
  }, 60_000);

  it('refuses a subject lookup with a blank field and sends nothing', async () => {
    await page.open('EHR', 'Get EHR by subject id and namespace');
    server.clearRequests();
    await page.type('Subject Id', '   ');
    await page.type('Subject Namespace', BOB.namespace);
    await page.clickButton('Submit');
    await page.waitForText('Subject Id and Subject Namespace are both required.');
    expect(server.requests).toEqual([]);

    await page.type('Subject Id', BOB.subjectId);
    expect(await submitAndWait('Submit')).toBe('200');
    expect(lastRequest().query).toBe(
      `subject_id=${BOB.subjectId}&subject_namespace=${BOB.namespace}`,
    );
    expect(await page.viewerText()).toContain(BOB.ehrId);
    await shoot('get-ehr-by-subject');
  }, 60_000);

  it('shows an XML answer as indented XML', async () => {
    expect(await lookUpById(ALICE.ehrId, 'application/xml')).toBe('200');
    expect(server.header(lastRequest(), 'Accept')).toBe('application/xml');
    const lines = (await page.viewerText()).split('\n').filter((line) => line.trim() !== '');
    expect(lines[0]?.trim().startsWith('<')).toBe(true);
    expect(lines.some((line) => /^ {2}<\w/.test(line))).toBe(true);
    // No JSON, so no EHR id to lead on with.
    expect(
      await page.session.executeScript(
        'return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Get EHR_STATUS")?.disabled',
      ),
    ).toBe(true);
    await shoot('get-ehr-by-id-xml');
  }, 60_000);

  it('lists the requests newest first with the credential masked, and replays one', async () => {
    const newest = lastRequest();
    await page.open('Main Menu', 'Request History');
    const firstRow = await page.locate('main li button', '', false);
    expect(await page.textOf(firstRow)).toContain(newest.path.replace(BASE_PATH, ''));
    await page.session.click(await page.session.findElement(firstRow));
    await page.waitForText('Basic <redacted>');
    expect(await page.bodyText()).not.toContain(
      Buffer.from(`${server.username}:`).toString('base64').slice(0, 8),
    );

    const before = server.requests.length;
    await page.clickButton('Replay');
    expect(await page.status()).toBe('200');
    expect(server.requests).toHaveLength(before + 1);
    const replayed = lastRequest();
    expect([replayed.method, replayed.path]).toEqual([newest.method, newest.path]);
    expect(server.header(replayed, 'Authorization')).toMatch(/^Basic /);
    await shoot('request-history');
  }, 60_000);

  it('shows hostile server text as text and runs none of it', async () => {
    await page.session.executeScript(
      'window.alert = () => { window.__e2eAlerts = (window.__e2eAlerts || 0) + 1; }',
    );
    server.setBehaviour({ hostile: true, match: { path: `/ehr/${ALICE.ehrId}` } });
    expect(await lookUpById(ALICE.ehrId)).toBe('200');
    expect(await page.viewerText()).toContain(`<script>alert('x')</script>`);

    const xml =
      `<ehr note="&quot;&gt;&lt;img src=x onerror=&quot;window.__e2ePwned=1&quot;&gt;" raw="<img src=x onerror=window.__e2ePwned=2>">` +
      `<v>&lt;script&gt;window.__e2ePwned=3&lt;/script&gt;</v><w><![CDATA[<img src=x onerror="window.__e2ePwned=4">]]></w></ehr>`;
    server.setBehaviour({
      respond: { status: 200, body: xml, headers: { 'Content-Type': 'application/xml' } },
    });
    expect(await lookUpById(ALICE.ehrId, 'application/xml')).toBe('200');
    const shown = await page.viewerText();
    expect(shown).toContain('raw="<img src=x onerror=window.__e2ePwned=2>"');
    expect(shown).toContain('<![CDATA[<img src=x onerror="window.__e2ePwned=4">]]>');
    // Diagnostics and history show the same texts; give any injected handler time to fire.
    await page.pause(500);
    expect(
      await page.session.executeScript(
        'return [window.__e2eAlerts ?? null, window.__e2ePwned ?? null, document.querySelectorAll("main img, main script").length]',
      ),
    ).toEqual([null, null, 0]);
    server.setBehaviour({});
    await shoot('hostile');
  }, 60_000);

  it('shows a 20 MB answer and stays responsive meanwhile', async () => {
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
    expect(await page.status()).toBe('200');
    await page.waitUntil(
      `return JSON.parse(localStorage.getItem('mostrand-gui:request-history') || '[]').some((e) => e.url.endsWith('/ehr/${big}') && e.status === 200)`,
      [],
      60_000,
    );

    await page.open('EHR', 'Get EHR by id');
    await page.type('EHR Id', big);
    await page.clickButton('Submit');
    expect(await page.status(60_000)).toBe('200');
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
  }, 180_000);

  it('explains a refused connection once the server has stopped', async () => {
    await server.stop();
    await page.open('EHR', 'Get EHR by id');
    await page.type('EHR Id', ALICE.ehrId);
    await page.clickButton('Submit');
    await page.waitForText(REFUSED_HINT);
    expect(
      await page.session.executeScript(
        'return !!document.querySelector("[data-testid=status-pill]")',
      ),
    ).toBe(false);
    const line = await page.errorLine();
    expect(line).toContain(`Request to ${server.url}${BASE_PATH}/ehr/${ALICE.ehrId} failed`);
    await shoot('server-stopped');
  }, 60_000);
});
