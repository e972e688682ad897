// The EHR views end to end: the real program, its page and the local openEHR test server.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { HOSTILE_TEXT } from '../cdr/behaviour.ts';
import { SEED_EHRS } from '../cdr/seed.ts';
import { startCdrServer, type CdrServer, type RecordedRequest } from '../cdr/server.ts';
import { launchVintrel, type VintrelSession } from './harness.ts';
import { FlowsPage } from './flowsPage.ts';

const BASE_PATH = '/mostrand/rest/openehr/v1';
const NO_CDR_URL = 'Set the CDR URL in Settings before making requests.';
const ALICE = SEED_EHRS.alice;
const BOB = SEED_EHRS.bob;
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
  await page.clickButton('Submit');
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
    expect([sent.method, sent.path, sent.query]).toEqual(['GET', `${BASE_PATH}/ehr/${ALICE.ehrId}`, null]);
    expect(server.header(sent, 'Accept')).toBe('application/json');
    expect(server.header(sent, 'Authorization')).toBe(
      `Basic ${Buffer.from(`${server.username}:${server.password}`).toString('base64')}`,
    );
    const shown = await page.viewerText();
    expect(shown).toContain('"ehr_id": {');
    expect(shown).toMatch(new RegExp(`\\n {4}"value": "${ALICE.ehrId}"`));
    await shoot('get-ehr-by-id');
  }, 60_000);
});
