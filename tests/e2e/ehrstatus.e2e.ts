// The EHR_STATUS and VERSIONED_EHR_STATUS views end to end, in a zone two hours ahead of UTC.
// Run: node --import tsx --test tests/e2e/ehrstatus.e2e.ts (after building; VINTREL_BINARY picks
// the program, VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { NEW_EHR_STATUS, SEED_EHRS, seedVersionUid } from '../cdr/seed.ts';
import { connectInSettings, flowSuite } from './flowSuite.ts';

const BASE_PATH = '/mostrand/rest/openehr/v1';
const ALICE = SEED_EHRS.alice;
const ALICE_STATUS = `${BASE_PATH}/ehr/${ALICE.ehrId}/ehr_status`;

const suite = flowSuite({
  name: 'ehrstatus',
  // Etc/GMT-2 is two hours ahead of UTC (the POSIX sign is inverted).
  launch: { env: { TZ: 'Etc/GMT-2', LANG: 'en_US.UTF-8' } },
  ready: connectInSettings,
});
const { lastRequest, shoot, statusAfter, submit } = suite;

/** Sets a date-time field as its segments would, through the input event React listens to. */
async function setDateTime(label: string, value: string): Promise<void> {
  const css = await suite.page.fieldCss(label);
  await suite.session.executeScript(
    `const input = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, arguments[1]);
     input.dispatchEvent(new Event('input', { bubbles: true }));`,
    [css, value],
  );
}

async function selectedTab(): Promise<string> {
  return suite.session.executeScript<string>(
    'return document.querySelector("[role=tab][aria-selected=true]")?.textContent ?? ""',
  );
}

/** Opens the row menu of the History table row holding the text; answers [label, disabled] per item. */
async function rowMenu(text: string): Promise<[string, boolean][]> {
  const row = await suite.page.locate('tr[data-row-index]', text, false);
  await suite.session.executeScript(
    `const row = document.querySelector(arguments[0]);
     const box = row.getBoundingClientRect();
     row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true,
       clientX: box.left + 20, clientY: box.top + box.height / 2 }));`,
    [row],
  );
  await suite.session.waitForElement('[role=menu]');
  return suite.session.executeScript<[string, boolean][]>(
    'return [...document.querySelectorAll("[role=menuitem]")].map((b) => [b.textContent, b.disabled])',
  );
}

async function closeMenu(): Promise<void> {
  await suite.session.executeScript(
    'document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))',
  );
  await suite.page.waitUntil('return !document.querySelector("[role=menu]")');
}

async function openRevisionHistory(): Promise<void> {
  await suite.page.open('VERSIONED_EHR_STATUS', 'Get versioned EHR_STATUS revision history');
  await suite.page.type('EHR Id', ALICE.ehrId);
  assert.equal(await submit('Submit'), '200');
  await suite.page.clickText('button', 'History');
  await suite.page.locate('tr[data-row-index]', seedVersionUid(ALICE.statusUid, 1), false);
}

describe('EHR_STATUS views against the local server', () => {
  it('leads from an EHR lookup to its current EHR_STATUS', { timeout: 60_000 }, async () => {
    await suite.page.open('EHR', 'Get EHR by id');
    await suite.page.type('EHR Id', ALICE.ehrId);
    assert.equal(await submit('Submit'), '200');
    const before = suite.server.requests.length;
    await suite.page.clickButton('Get EHR_STATUS');
    await suite.page.waitUntil(
      'return document.querySelector("header h1")?.textContent === "Get EHR_STATUS at time"',
    );
    assert.equal(await statusAfter(before), '200');
    const sent = lastRequest();
    assert.deepEqual([sent.method, sent.path, sent.query], ['GET', ALICE_STATUS, null]);
    assert.equal(
      await suite.session.executeScript(`return document.querySelector(arguments[0]).value`, [
        await suite.page.fieldCss('EHR Id'),
      ]),
      ALICE.ehrId,
    );
    await shoot('at-time-from-lookup');
  });

  it('sends a local version time as the UTC instant', { timeout: 60_000 }, async () => {
    await setDateTime('Version At Time', '2024-01-03T10:00:00');
    assert.equal(await submit('Submit'), '200');
    assert.equal(lastRequest().query, 'version_at_time=2024-01-03T08%3A00%3A00.000Z');
    await shoot('at-time-with-time');
  });

  it('asks for a version by its uid with the colons encoded', { timeout: 60_000 }, async () => {
    const uid = seedVersionUid(ALICE.statusUid, 1);
    await suite.page.open('EHR_STATUS', 'Get EHR_STATUS by version id');
    await suite.page.type('EHR Id', ALICE.ehrId);
    await suite.page.type('Version Uid', uid);
    assert.equal(await submit('Submit'), '200');
    const sent = lastRequest();
    assert.equal(sent.path, `${ALICE_STATUS}/${uid.replaceAll(':', '%3A')}`);
    assert.equal(suite.server.header(sent, 'Accept'), 'application/json');
  });

  it(
    'updates with the current uid, and shows 412 for a stale one',
    { timeout: 90_000 },
    async () => {
      const current = seedVersionUid(ALICE.statusUid, 2);
      await suite.page.open('EHR_STATUS', 'Update EHR_STATUS');
      await suite.page.type('EHR Id', ALICE.ehrId);
      await suite.page.type('EHR_STATUS Uid', `  ${current} `);
      const editor = await suite.session.findElement(
        'textarea[placeholder^="Paste the new EHR_STATUS"]',
      );
      await suite.session.sendKeys(editor, NEW_EHR_STATUS);
      await shoot('update-editor');
      assert.equal(await submit('Update'), '200');
      const sent = lastRequest();
      assert.deepEqual([sent.method, sent.path, sent.body], ['PUT', ALICE_STATUS, NEW_EHR_STATUS]);
      const names = sent.headers.map(([name]) => name.toLowerCase());
      const order = ['content-type', 'if-match', 'prefer'].map((name) => names.indexOf(name));
      assert.deepEqual(
        order.map((at) => at >= 0),
        [true, true, true],
      );
      assert.deepEqual(
        [...order].sort((a, b) => a - b),
        order,
      );
      assert.deepEqual(
        ['Content-Type', 'If-Match', 'Prefer'].map((name) => suite.server.header(sent, name)),
        ['application/json', current, 'return=representation'],
      );
      assert.equal(await selectedTab(), 'Response');
      await suite.page.assertReplyInView('"EHR_STATUS"', seedVersionUid(ALICE.statusUid, 3));
      await shoot('update-response');

      // The uid just used is no longer the newest.
      await suite.page.clickText('[role=tab]', 'EHR_STATUS');
      assert.equal(await submit('Update'), '412');
      assert.equal(await suite.page.errorLine(), 'Request failed with status 412');
      assert.ok(
        await suite.page.inWindow('Request failed with status 412'),
        'the error line shows',
      );
      await shoot('update-412');

      const before = suite.server.requests.length;
      await suite.page.type('EHR_STATUS Uid', '   ');
      await suite.page.clickButton('Update');
      await suite.page.waitForText('EHR_STATUS Uid (If-Match) is required.');
      assert.equal(suite.server.requests.length, before);
    },
  );

  it(
    'lists the revision history and leads from its rows to the versions',
    { timeout: 120_000 },
    async () => {
      await openRevisionHistory();
      const rows = await suite.session.executeScript<string[][]>(
        'return [...document.querySelectorAll("tr[data-row-index]")].map((tr) => [...tr.cells].map((td) => td.innerText.trim()))',
      );
      // The two seeded versions and the one the update added.
      assert.deepEqual(
        rows.map(([uid]) => uid),
        [1, 2, 3].map((n) => seedVersionUid(ALICE.statusUid, n)),
      );
      assert.deepEqual(rows[1]?.slice(1), ['modification', ALICE.statusTimes[1]]);
      await shoot('revision-history');

      const second = seedVersionUid(ALICE.statusUid, 2);
      assert.deepEqual(await rowMenu(second), [
        ['Get Versioned EHR_STATUS', false],
        ['Get Version At Time', false],
        ['Get Version By Id', false],
      ]);
      await shoot('revision-history-menu');
      let before = suite.server.requests.length;
      await suite.page.clickText('[role=menuitem]', 'Get Version At Time');
      assert.equal(await statusAfter(before), '200');
      assert.equal(
        await suite.session.executeScript(
          'return document.querySelector("header h1")?.textContent',
        ),
        'Get versioned EHR_STATUS version at time',
      );
      assert.deepEqual(
        [lastRequest().path, lastRequest().query],
        [
          `${BASE_PATH}/ehr/${ALICE.ehrId}/versioned_ehr_status/version`,
          'version_at_time=2024-01-05T08%3A00%3A00.000Z',
        ],
      );

      await openRevisionHistory();
      await rowMenu(second);
      before = suite.server.requests.length;
      await suite.page.clickText('[role=menuitem]', 'Get Version By Id');
      assert.equal(await statusAfter(before), '200');
      assert.equal(
        lastRequest().path,
        `${BASE_PATH}/ehr/${ALICE.ehrId}/versioned_ehr_status/version/${second.replaceAll(':', '%3A')}`,
      );

      await openRevisionHistory();
      await suite.page.clearField('EHR Id');
      assert.deepEqual(
        (await rowMenu(second)).map(([, disabled]) => disabled),
        [true, true, true],
      );
      await closeMenu();
      before = suite.server.requests.length;
      await suite.session.executeScript(
        `document.querySelector(arguments[0]).dispatchEvent(new MouseEvent('dblclick', { bubbles: true }))`,
        [await suite.page.locate('tr[data-row-index]', second, false)],
      );
      await suite.page.pause(300);
      assert.equal(
        await suite.session.executeScript(
          'return document.querySelector("header h1")?.textContent',
        ),
        'Get versioned EHR_STATUS revision history',
      );
      assert.equal(suite.server.requests.length, before);
    },
  );

  it(
    'opens each version at its own fractional commit time, two in one second',
    { timeout: 120_000 },
    async () => {
      const carol = SEED_EHRS.carol;
      const times = ['2024-05-01T08:00:00.123Z', '2024-05-01T08:00:00.4567Z'];
      const status = JSON.parse(NEW_EHR_STATUS) as Record<string, unknown>;
      for (const [n, time] of times.entries()) {
        suite.server.store.updateEhrStatus(
          carol.ehrId,
          seedVersionUid(carol.statusUid, n + 1),
          status,
          time,
        );
      }
      // Each row's commit time finds that row's version: neither cut to the second (the one
      // before) nor rounded to the next second (the one after).
      for (const [n, sent] of [
        [2, '2024-05-01T08%3A00%3A00.123Z'],
        [3, '2024-05-01T08%3A00%3A00.457Z'],
      ] as const) {
        // Opened anew, so that it starts on its response.
        await suite.page.open('Main Menu', 'Dashboard');
        await suite.page.open('VERSIONED_EHR_STATUS', 'Get versioned EHR_STATUS revision history');
        await suite.page.type('EHR Id', carol.ehrId);
        assert.equal(await submit('Submit'), '200');
        await suite.page.clickText('button', 'History');
        const version = seedVersionUid(carol.statusUid, n);
        await rowMenu(version);
        const before = suite.server.requests.length;
        await suite.page.clickText('[role=menuitem]', 'Get Version At Time');
        assert.equal(await statusAfter(before), '200');
        assert.deepEqual(
          [lastRequest().path, lastRequest().query],
          [
            `${BASE_PATH}/ehr/${carol.ehrId}/versioned_ehr_status/version`,
            `version_at_time=${sent}`,
          ],
        );
        assert.ok(await suite.page.scrollViewerTo(version), `${version} shows in the reply`);
        await shoot(`version-at-fractional-time-${n}`);
      }
    },
  );
});
