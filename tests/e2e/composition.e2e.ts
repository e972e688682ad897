// The composition views end to end: create, read in each format, update with "Load current",
// and the composition's revision history, against the local openEHR test server.
// Run: node --import tsx --test tests/e2e/composition.e2e.ts (after building; VINTREL_SHOTS_DIR,
// when set, receives screenshots).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { SEED_COMPOSITIONS, SEED_EHRS, SEED_TEMPLATE_ID } from '../cdr/seed.ts';
import { call } from '../cdr/test_client.ts';
import { connectInSettings, flowSuite } from './flowSuite.ts';

const BASE_PATH = '/mostrand/rest/openehr/v1';
const ALICE = SEED_EHRS.alice.ehrId;
const UNKNOWN_UID = '00000000-1111-4222-8333-444444444444';

const suite = flowSuite({ name: 'composition', ready: connectInSettings });
const { lastRequest, shoot } = suite;

/** Clears the request log, then clicks and waits for the status of the request it sends. */
async function submitAndWait(button: string): Promise<string> {
  suite.server.clearRequests();
  return suite.submit(button);
}

/** The composition the first flow creates; the later flows read, update and trace it. */
let createdUid = '';

async function example(format: string): Promise<string> {
  const answer = await call(
    suite.server,
    'GET',
    `/definition/template/adl1.4/${SEED_TEMPLATE_ID}/example?format=${format}`,
  );
  assert.equal(answer.status, 200);
  return answer.text;
}

/** The editor's text, as React holds it. */
async function editorText(): Promise<string> {
  return suite.session.executeScript<string>(
    'return document.querySelector("main textarea")?.value ?? ""',
  );
}

// The text of the error line right under a button of the form ("Load current", the submit
// button); with a second argument, whether it is that text.
const ERROR_UNDER = `
  const [button, expected] = arguments;
  const norm = (s) => (s || '').replace(/\\s+/g, ' ').trim();
  const b = [...document.querySelectorAll('main button')].find((e) => norm(e.textContent) === button);
  // The line right under the button: its next sibling, or its row's.
  const line = b?.nextElementSibling ?? b?.parentElement?.nextElementSibling;
  const text = line && line.matches('p.text-red-600') ? line.textContent : '';
  return expected === undefined ? text : text === expected;
`;

async function errorUnder(button: string): Promise<string> {
  return suite.session.executeScript<string>(ERROR_UNDER, [button]);
}

describe('composition views against the local server', () => {
  it(
    'creates a composition in JSON and reads it back in every format',
    { timeout: 120_000 },
    async () => {
      await suite.page.open('COMPOSITION', 'Create composition');
      await suite.page.type('EHR Id', ALICE);
      await suite.page.fillEditor(await example('JSON'));
      assert.equal(await submitAndWait('Create'), '201');
      const sent = lastRequest();
      assert.deepEqual(
        [sent.method, sent.path, sent.query],
        ['POST', `${BASE_PATH}/ehr/${ALICE}/composition`, 'format=JSON'],
      );
      assert.equal(suite.server.header(sent, 'Accept'), 'application/json');
      assert.equal(suite.server.header(sent, 'Content-Type'), 'application/json');
      assert.equal(suite.server.header(sent, 'Prefer'), 'return=representation');
      const seeded = new Set<string>([
        SEED_COMPOSITIONS.aliceBloodPressure.uid,
        SEED_COMPOSITIONS.aliceFollowUp.uid,
      ]);
      createdUid =
        [...suite.server.store.ehr(ALICE).compositions.keys()].find((u) => !seeded.has(u)) ?? '';
      assert.notEqual(createdUid, '');
      await shoot('create-response');

      await suite.page.open('COMPOSITION', 'Get composition at time');
      await suite.page.type('EHR Id', ALICE);
      await suite.page.type('Composition Uid', createdUid);
      for (const [format, accept] of [
        ['FLAT', 'application/json'],
        ['STRUCTURED', 'application/json'],
        ['JSON', 'application/json'],
        ['XML', 'application/xml'],
      ] as const) {
        await suite.page.choose('Composition Format', format);
        assert.equal(await submitAndWait('Submit'), '200', format);
        const read = lastRequest();
        assert.deepEqual(
          [read.method, read.path, read.query],
          ['GET', `${BASE_PATH}/ehr/${ALICE}/composition/${createdUid}`, `format=${format}`],
        );
        assert.equal(suite.server.header(read, 'Accept'), accept);
        assert.equal(suite.server.header(read, 'Content-Type'), undefined);
      }
      await shoot('get-xml');
    },
  );

  it('asks for a template id before sending a FLAT composition', { timeout: 60_000 }, async () => {
    await suite.page.open('COMPOSITION', 'Create composition');
    await suite.page.type('EHR Id', ALICE);
    await suite.page.choose('Composition Format', 'FLAT');
    await suite.page.fillEditor(await example('FLAT'));
    suite.server.clearRequests();
    await suite.page.clickButton('Create');
    await suite.page.waitForText('Template Id is required for FLAT and STRUCTURED format.');
    assert.deepEqual(suite.server.requests, []);

    await suite.page.type('Template Id', SEED_TEMPLATE_ID);
    assert.equal(await submitAndWait('Create'), '201');
    assert.equal(lastRequest().query, `templateId=${SEED_TEMPLATE_ID}&format=FLAT`);
  });

  it(
    'loads the current version, updates it, and shows a stale If-Match and an unknown uid',
    { timeout: 90_000 },
    async () => {
      assert.notEqual(createdUid, '', 'the create flow ran first');
      await suite.page.open('COMPOSITION', 'Update composition');
      await suite.page.type('EHR Id', ALICE);
      await suite.page.type('Composition Uid', createdUid);
      await suite.page.clickButton('Load current');
      const first = `${createdUid}::${suite.server.store.systemId}::1`;
      await suite.page.waitUntil(
        'return document.querySelector(arguments[0]).value === arguments[1]',
        [await suite.page.fieldCss('Preceding version uid'), first],
      );
      const loaded = await editorText();
      assert.ok(loaded.includes(`"value": "${first}"`));
      // The filled editor comes into view under the form, with the Update button above it.
      assert.ok(await suite.page.topInWindow('main textarea', 120), 'the editor is in view');
      assert.ok(await suite.page.inWindow('Update', true), 'the Update button is in view');
      await shoot('update-loaded');

      assert.equal(await submitAndWait('Update'), '200');
      const sent = lastRequest();
      assert.deepEqual(
        [sent.method, sent.path, sent.query],
        ['PUT', `${BASE_PATH}/ehr/${ALICE}/composition/${createdUid}`, 'format=JSON'],
      );
      assert.equal(suite.server.header(sent, 'If-Match'), first);
      assert.equal(sent.body, loaded);
      await suite.page.assertReplyInView(
        '"COMPOSITION"',
        `${createdUid}::${suite.server.store.systemId}::2`,
      );
      await shoot('update-response');

      // Two clicks in one instant send one request: one new version, no 412 in its place.
      await suite.page.type(
        'Preceding version uid',
        `${createdUid}::${suite.server.store.systemId}::2`,
      );
      await suite.page.clickText('[role=tab]', 'Composition');
      suite.server.clearRequests();
      await suite.session.executeScript(
        `const update = [...document.querySelectorAll('form button[type=submit]')]
           .find((b) => b.textContent.trim() === 'Update');
         update.click();
         update.click();`,
      );
      assert.equal(await suite.statusAfter(0), '200');
      await suite.page.pause(500);
      assert.deepEqual(
        suite.server.requests.map((r) => r.method),
        ['PUT'],
      );
      await suite.page.assertReplyInView(
        '"COMPOSITION"',
        `${createdUid}::${suite.server.store.systemId}::3`,
      );

      // The field still names version 2, which is no longer the latest.
      assert.equal(await submitAndWait('Update'), '412');
      assert.equal(await errorUnder('Update'), 'Request failed with status 412');
      // The error line stays in view above the reply.
      assert.ok(
        await suite.page.inWindow('Request failed with status 412'),
        'the error line shows',
      );
      assert.ok(await suite.page.inWindow('Precondition Failed'), 'the reply shows');
      await shoot('update-412');

      await suite.page.type('Composition Uid', UNKNOWN_UID);
      await suite.page.clickText('[role=tab]', 'Composition');
      await suite.page.clickButton('Load current');
      await suite.page.waitUntil(ERROR_UNDER, ['Load current', 'Request failed with status 404']);
      assert.equal(await editorText(), loaded);
      assert.equal(await errorUnder('Update'), 'Request failed with status 412');
      await shoot('update-load-404');

      // A version past the reply bound is kept aside by the host: nothing to edit, and it says so.
      await suite.page.type('Composition Uid', createdUid);
      const preceding = `${createdUid}::${suite.server.store.systemId}::2`;
      await suite.page.type('Preceding version uid', preceding);
      suite.server.setBehaviour({
        largeBodyBytes: 70_000_000,
        match: { method: 'GET', path: `/composition/${createdUid}` },
      });
      try {
        await suite.page.clickButton('Load current');
        await suite.page.waitUntil(
          ERROR_UNDER,
          [
            'Load current',
            'The composition is too large to load into the editor (67 MB, more than the 64 MB this program shows).',
          ],
          60_000,
        );
      } finally {
        suite.server.setBehaviour({});
      }
      assert.equal(await editorText(), loaded);
      assert.equal(
        await suite.session.executeScript<string>(
          'return document.querySelector(arguments[0]).value',
          [await suite.page.fieldCss('Preceding version uid')],
        ),
        preceding,
      );
      await shoot('update-load-too-large');
    },
  );

  it(
    'lists every version in the revision history and opens one by its id',
    { timeout: 90_000 },
    async () => {
      assert.notEqual(createdUid, '', 'the create flow ran first');
      await suite.page.open('VERSIONED_COMPOSITION', 'Get versioned composition revision history');
      await suite.page.type('EHR Id', ALICE);
      await suite.page.type('Composition Uid', createdUid);
      assert.equal(await submitAndWait('Submit'), '200');
      assert.equal(
        lastRequest().path,
        `${BASE_PATH}/ehr/${ALICE}/versioned_composition/${createdUid}/revision_history`,
      );
      await suite.page.clickButton('History');
      const versions = [1, 2, 3].map((n) => `${createdUid}::${suite.server.store.systemId}::${n}`);
      for (const version of versions) await suite.page.waitForText(version);
      await shoot('revision-history');

      const row = await suite.page.locate('main tr[data-row-index]', versions[1] ?? '', false);
      await suite.session.executeScript(
        `const r = document.querySelector(arguments[0]).getBoundingClientRect();
         document.querySelector(arguments[0]).dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.left + 20, clientY: r.top + 5 }));`,
        [row],
      );
      suite.server.clearRequests();
      await suite.page.clickText('[role=menuitem]', 'Get Version By Id');
      await suite.page.waitUntil(
        `return document.querySelector('header h1')?.textContent === 'Get versioned composition version by id'`,
      );
      assert.equal(await suite.page.status(), '200');
      const encoded = (versions[1] ?? '').replaceAll(':', '%3A');
      assert.equal(
        lastRequest().path,
        `${BASE_PATH}/ehr/${ALICE}/versioned_composition/${createdUid}/version/${encoded}`,
      );
      await shoot('version-by-id');
    },
  );
});
