// The composition views end to end: create, read in each format, update with "Load current",
// and the composition's revision history, against the local openEHR test server.
// Run: node --import tsx --test tests/e2e/composition.e2e.ts (after building; VINTREL_SHOTS_DIR,
// when set, receives screenshots).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { SEED_COMPOSITIONS, SEED_EHRS, SEED_TEMPLATE_ID } from '../cdr/seed.ts';
import { startCdrServer, type CdrServer, type RecordedRequest } from '../cdr/server.ts';
import { call } from '../cdr/test_client.ts';
import { FlowsPage } from './flowsPage.ts';
import { launchVintrel, type VintrelSession } from './harness.ts';

const BASE_PATH = '/mostrand/rest/openehr/v1';
const ALICE = SEED_EHRS.alice.ehrId;
const UNKNOWN_UID = '00000000-1111-4222-8333-444444444444';
const SHOTS = process.env.VINTREL_SHOTS_DIR ?? '';

let server: CdrServer;
let session: VintrelSession;
let page: FlowsPage;
/** The composition the first flow creates; the later flows read, update and trace it. */
let createdUid = '';

before(
  async () => {
    server = await startCdrServer();
    session = await launchVintrel();
    page = new FlowsPage(session);
    await page.waitForText('Dashboard', 30_000);
    await page.saveConnection('Local test CDR', server.url, server.username, server.password);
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
  if (SHOTS) await session.screenshot(`${SHOTS}/composition-${name}.png`);
}

/** Clicks and waits for the status of the request it sends, not the one still shown from before. */
async function submitAndWait(button: string): Promise<string> {
  server.clearRequests();
  await page.clickButton(button);
  for (let i = 0; i < 150 && server.requests.length === 0; i++) await page.pause(100);
  return page.status();
}

async function example(format: string): Promise<string> {
  const answer = await call(
    server,
    'GET',
    `/definition/template/adl1.4/${SEED_TEMPLATE_ID}/example?format=${format}`,
  );
  assert.equal(answer.status, 200);
  return answer.text;
}

/** The editor's text, as React holds it. */
async function editorText(): Promise<string> {
  return session.executeScript<string>(
    'return document.querySelector("main textarea")?.value ?? ""',
  );
}

// The text of the error line right under a button of the form ("Load current", the submit
// button); with a second argument, whether it is that text.
const ERROR_UNDER = `
  const [button, expected] = arguments;
  const norm = (s) => (s || '').replace(/\\s+/g, ' ').trim();
  const b = [...document.querySelectorAll('main button')].find((e) => norm(e.textContent) === button);
  const line = b?.nextElementSibling;
  const text = line && line.matches('p.text-red-600') ? line.textContent : '';
  return expected === undefined ? text : text === expected;
`;

async function errorUnder(button: string): Promise<string> {
  return session.executeScript<string>(ERROR_UNDER, [button]);
}

describe('composition views against the local server', () => {
  it(
    'creates a composition in JSON and reads it back in every format',
    { timeout: 120_000 },
    async () => {
      await page.open('COMPOSITION', 'Create composition');
      await page.type('EHR Id', ALICE);
      await page.fillEditor(await example('JSON'));
      assert.equal(await submitAndWait('Create'), '201');
      const sent = lastRequest();
      assert.deepEqual(
        [sent.method, sent.path, sent.query],
        ['POST', `${BASE_PATH}/ehr/${ALICE}/composition`, 'format=JSON'],
      );
      assert.equal(server.header(sent, 'Accept'), 'application/json');
      assert.equal(server.header(sent, 'Content-Type'), 'application/json');
      assert.equal(server.header(sent, 'Prefer'), 'return=representation');
      const seeded = new Set<string>([
        SEED_COMPOSITIONS.aliceBloodPressure.uid,
        SEED_COMPOSITIONS.aliceFollowUp.uid,
      ]);
      createdUid =
        [...server.store.ehr(ALICE).compositions.keys()].find((u) => !seeded.has(u)) ?? '';
      assert.notEqual(createdUid, '');
      await shoot('create-response');

      await page.open('COMPOSITION', 'Get composition at time');
      await page.type('EHR Id', ALICE);
      await page.type('Composition Uid', createdUid);
      for (const [format, accept] of [
        ['FLAT', 'application/json'],
        ['STRUCTURED', 'application/json'],
        ['JSON', 'application/json'],
        ['XML', 'application/xml'],
      ] as const) {
        await page.choose('Composition Format', format);
        assert.equal(await submitAndWait('Submit'), '200', format);
        const read = lastRequest();
        assert.deepEqual(
          [read.method, read.path, read.query],
          ['GET', `${BASE_PATH}/ehr/${ALICE}/composition/${createdUid}`, `format=${format}`],
        );
        assert.equal(server.header(read, 'Accept'), accept);
        assert.equal(server.header(read, 'Content-Type'), undefined);
      }
      await shoot('get-xml');
    },
  );

  it('asks for a template id before sending a FLAT composition', { timeout: 60_000 }, async () => {
    await page.open('COMPOSITION', 'Create composition');
    await page.type('EHR Id', ALICE);
    await page.choose('Composition Format', 'FLAT');
    await page.fillEditor(await example('FLAT'));
    server.clearRequests();
    await page.clickButton('Create');
    await page.waitForText('Template Id is required for FLAT and STRUCTURED format.');
    assert.deepEqual(server.requests, []);

    await page.type('Template Id', SEED_TEMPLATE_ID);
    assert.equal(await submitAndWait('Create'), '201');
    assert.equal(lastRequest().query, `templateId=${SEED_TEMPLATE_ID}&format=FLAT`);
  });

  it(
    'loads the current version, updates it, and shows a stale If-Match and an unknown uid',
    { timeout: 90_000 },
    async () => {
      assert.notEqual(createdUid, '', 'the create flow ran first');
      await page.open('COMPOSITION', 'Update composition');
      await page.type('EHR Id', ALICE);
      await page.type('Composition Uid', createdUid);
      await page.clickButton('Load current');
      const first = `${createdUid}::${server.store.systemId}::1`;
      await page.waitUntil('return document.querySelector(arguments[0]).value === arguments[1]', [
        await page.fieldCss('Preceding version uid'),
        first,
      ]);
      const loaded = await editorText();
      assert.ok(loaded.includes(`"value": "${first}"`));
      await shoot('update-loaded');

      assert.equal(await submitAndWait('Update'), '200');
      const sent = lastRequest();
      assert.deepEqual(
        [sent.method, sent.path, sent.query],
        ['PUT', `${BASE_PATH}/ehr/${ALICE}/composition/${createdUid}`, 'format=JSON'],
      );
      assert.equal(server.header(sent, 'If-Match'), first);
      assert.equal(sent.body, loaded);

      // The field still names version 1, which is no longer the latest.
      assert.equal(await submitAndWait('Update'), '412');
      assert.equal(await errorUnder('Update'), 'Request failed with status 412');

      await page.type('Composition Uid', UNKNOWN_UID);
      await page.clickText('[role=tab]', 'Composition');
      await page.clickButton('Load current');
      await page.waitUntil(ERROR_UNDER, ['Load current', 'Request failed with status 404']);
      assert.equal(await editorText(), loaded);
      assert.equal(await errorUnder('Update'), 'Request failed with status 412');
      await shoot('update-load-404');
    },
  );

  it(
    'lists every version in the revision history and opens one by its id',
    { timeout: 90_000 },
    async () => {
      assert.notEqual(createdUid, '', 'the create flow ran first');
      await page.open('VERSIONED_COMPOSITION', 'Get versioned composition revision history');
      await page.type('EHR Id', ALICE);
      await page.type('Composition Uid', createdUid);
      assert.equal(await submitAndWait('Submit'), '200');
      assert.equal(
        lastRequest().path,
        `${BASE_PATH}/ehr/${ALICE}/versioned_composition/${createdUid}/revision_history`,
      );
      await page.clickButton('History');
      const versions = [1, 2].map((n) => `${createdUid}::${server.store.systemId}::${n}`);
      for (const version of versions) await page.waitForText(version);
      await shoot('revision-history');

      const row = await page.locate('main tr[data-row-index]', versions[1] ?? '', false);
      await session.executeScript(
        `const r = document.querySelector(arguments[0]).getBoundingClientRect();
         document.querySelector(arguments[0]).dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.left + 20, clientY: r.top + 5 }));`,
        [row],
      );
      server.clearRequests();
      await page.clickText('[role=menuitem]', 'Get Version By Id');
      await page.waitUntil(
        `return document.querySelector('header h1')?.textContent === 'Get versioned composition version by id'`,
      );
      assert.equal(await page.status(), '200');
      const encoded = (versions[1] ?? '').replaceAll(':', '%3A');
      assert.equal(
        lastRequest().path,
        `${BASE_PATH}/ehr/${ALICE}/versioned_composition/${createdUid}/version/${encoded}`,
      );
      await shoot('version-by-id');
    },
  );
});
