// What the Query EHR and Query Compositions flow files share: the seed rows they list, the queries
// the lists send, and the steps on a list's table and row menu. Every wait is bounded.
import assert from 'node:assert/strict';
import { SEED_COMPOSITIONS, SEED_EHRS, seedVersionUid } from '../cdr/seed.ts';
import { flowSuite } from './flowSuite.ts';

export const BASE_PATH = '/mostrand/rest/openehr/v1';
const AQL_PATH = `${BASE_PATH}/query/aql`;
export const ALICE = SEED_EHRS.alice;
export const BOB = SEED_EHRS.bob;
export const CAROL = SEED_EHRS.carol;
export const ALICE_BP = SEED_COMPOSITIONS.aliceBloodPressure;
export const ALICE_FOLLOW_UP = SEED_COMPOSITIONS.aliceFollowUp;
export const ALICE_BP_UID = seedVersionUid(ALICE_BP.uid, ALICE_BP.systolic.length);
export const ALICE_FOLLOW_UP_UID = seedVersionUid(ALICE_FOLLOW_UP.uid, 1);

export const EHR_BASE = [
  'SELECT',
  'e/ehr_id/value AS ehr_id,',
  'e/ehr_status/subject/external_ref/id/value AS external_ref_id,',
  'e/ehr_status/subject/external_ref/id/scheme AS external_ref_scheme,',
  'e/ehr_status/subject/external_ref/namespace AS namespace,',
  'e/time_created/value AS time_created',
  'FROM EHR e',
].join('\n');
export const COMPOSITIONS_BASE = [
  'SELECT',
  'c/uid/value AS composition_uid,',
  'c/archetype_details/template_id/value AS template_id,',
  'c/name/value AS name,',
  'c/context/start_time/value AS start_time,',
  'c/composer/name AS composer,',
  'e/ehr_id/value AS ehr_id',
  'FROM EHR e CONTAINS COMPOSITION c',
].join('\n');
export const BY_NAMESPACE = "e/ehr_status/subject/external_ref/namespace = '";
export const BY_REF_ID = "e/ehr_status/subject/external_ref/id/value = '";
export const BY_EHR_ID = "e/ehr_id/value = '";
export const BY_TEMPLATE = "c/archetype_details/template_id/value = '";

export const ehrIds = (rows: string[][]) => rows.map((r) => r[0]).sort();

export const BOB_BP_UID = seedVersionUid(
  SEED_COMPOSITIONS.bobBloodPressure.uid,
  SEED_COMPOSITIONS.bobBloodPressure.systolic.length,
);

/** Registers a flow suite on a connection as an older version stored it, and answers its steps. */
export function queryListFlows(name: string) {
  const suite = flowSuite({
    name,
    scratch: true,
    ready: async ({ server, session, page }) => {
      // A connection as an older version stored it (clear password); the store still reads it.
      await session.executeScript(
        `localStorage.setItem('mostrand-gui:cdr-connections', JSON.stringify({
          connections: [{ id: 'local', name: 'Local test CDR', cdrUrl: arguments[0], authType: 'basic',
            username: arguments[1], password: arguments[2] }],
          activeId: 'local' }))`,
        [server.url, server.username, server.password],
      );
      await session.reload();
      await page.waitForText('Connected CDR : Local test CDR', 30_000);
    },
  });
  const { requestAfter } = suite;

  /** The next AQL query the server receives after `from`, as its parsed body. */
  async function queryAfter(from: number): Promise<{ q: string; fetch: number; raw: string }> {
    const sent = await requestAfter(
      from,
      (r) => r.method === 'POST' && r.path === AQL_PATH,
      'an AQL query',
    );
    assert.equal(suite.server.header(sent, 'Content-Type'), 'application/json');
    assert.equal(suite.server.header(sent, 'Accept'), 'application/json');
    return { ...(JSON.parse(sent.body) as { q: string; fetch: number }), raw: sent.body };
  }

  const ROWS_SCRIPT = `
    const rows = document.querySelectorAll('[data-testid=data-table-scroll] tr[data-row-index]');
    return [...rows].map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent));`;

  /** The table's rows as cell texts, once the response for `from`'s request is shown. */
  async function rowsAfter(from: number, count?: number): Promise<string[][]> {
    await queryAfter(from);
    await suite.page.status();
    return suite.session.waitFor<string[][]>(
      `const rows = (() => { ${ROWS_SCRIPT} })();
       const empty = document.body.innerText.includes('No rows returned.');
       const [count] = arguments;
       if (count === null) return rows.length > 0 || empty ? rows : null;
       return rows.length === count || (count === 0 && empty) ? rows : null;`,
      15_000,
      [count ?? null],
    );
  }

  async function runQuery(): Promise<number> {
    const from = suite.server.requests.length;
    await suite.page.clickButton('Run Query');
    return from;
  }

  /** Opens the row menu of the first row whose cells hold the text; answers its entries. */
  async function rowMenu(
    cellText: string,
  ): Promise<{ label: string; disabled: boolean; icon: string }[]> {
    await suite.page.openRowMenu(cellText);
    return suite.session.executeScript(
      `return [...document.querySelectorAll('[role=menu] [role=menuitem]')].map((b) => ({
         label: b.textContent.trim(), disabled: b.disabled,
         icon: [...(b.querySelector('svg')?.classList ?? [])].find((c) => c.startsWith('lucide-')) ?? '' }))`,
    );
  }

  async function chooseFromRowMenu(cellText: string, label: string): Promise<void> {
    const items = await rowMenu(cellText);
    const item = items.find((i) => i.label === label);
    assert.ok(item && !item.disabled, `${label} is offered and enabled`);
    await suite.page.clickText('[role=menu] [role=menuitem]', label);
  }

  async function doubleClickRow(cellText: string): Promise<void> {
    await suite.session.waitFor(
      `const [text] = arguments;
       const rows = document.querySelectorAll('[data-testid=data-table-scroll] tr[data-row-index]');
       const row = [...rows].find((tr) => [...tr.querySelectorAll('td')].some((td) => td.textContent === text));
       if (!row) return false;
       row.querySelector('td').dispatchEvent(new MouseEvent('dblclick', { bubbles: true, cancelable: true }));
       return true;`,
      10_000,
      [cellText],
    );
  }

  async function heading(): Promise<string> {
    return suite.page.textOf('header h1');
  }

  async function waitForHeading(title: string): Promise<void> {
    await suite.page.waitUntil(
      'return document.querySelector("header h1")?.textContent === arguments[0]',
      [title],
    );
  }

  async function fieldValue(label: string): Promise<string> {
    const css = await suite.page.fieldCss(label);
    return suite.session.executeScript<string>(
      'return document.querySelector(arguments[0]).value',
      [css],
    );
  }

  /** Opens a list afresh (the router keeps a view that is already shown) and answers where its requests start. */
  async function openList(group: string, item: string): Promise<number> {
    if ((await heading()) === item) await suite.page.open('Main Menu', 'Dashboard');
    const from = suite.server.requests.length;
    await suite.page.open(group, item);
    return from;
  }

  const openQueryEhr = () => openList('EHR', 'Query EHR');
  const openQueryCompositions = () => openList('COMPOSITION', 'Query Compositions');

  /** Query Compositions listing every composition: the frame still holds the EHR id last handed to it. */
  async function listAllCompositions(): Promise<string[][]> {
    await rowsAfter(await openQueryCompositions());
    await setField('EHR Id', '');
    return rowsAfter(await runQuery(), 3);
  }

  /** Replaces a field's text. WebDriver's clear goes unseen by the page, so an empty text is set
   * the way an edit would set it. */
  async function setField(label: string, text: string): Promise<void> {
    if (text !== '') return suite.page.type(label, text);
    await suite.session.executeScript(
      `const input = document.querySelector(arguments[0]);
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, '');
       input.dispatchEvent(new Event('input', { bubbles: true }));`,
      [await suite.page.fieldCss(label)],
    );
  }

  /** The target view ran its request at once when it was opened. */
  async function expectRunAtMount(
    from: number,
    method: string,
    path: string,
    query: string | null = null,
  ): Promise<void> {
    const sent = await requestAfter(from, (r) => r.method === method && r.path === path, path);
    if (query !== null) assert.equal(sent.query, query);
  }

  async function closeMenu(): Promise<void> {
    await suite.session.executeScript(
      'document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))',
    );
  }

  /** Counts alerts from here on: a hostile text that ran as script would raise one. */
  async function countAlerts(): Promise<void> {
    await suite.session.executeScript(
      'window.__alerts = 0; window.alert = () => { window.__alerts += 1; };',
    );
  }

  const alerts = () => suite.session.executeScript<number>('return window.__alerts');

  /** Elements a hostile text would have made had it been read as markup. */
  const injected = () =>
    suite.session.executeScript<number>(
      'return document.querySelectorAll("main img, main script, main [onerror]").length',
    );

  /** The table's column names. */
  const columnNames = () =>
    suite.session.executeScript<string[]>(
      'return [...document.querySelectorAll("[data-testid=data-table-scroll] th")].map((th) => th.textContent)',
    );

  return {
    suite,
    queryAfter,
    rowsAfter,
    runQuery,
    rowMenu,
    chooseFromRowMenu,
    doubleClickRow,
    heading,
    waitForHeading,
    fieldValue,
    openQueryEhr,
    openQueryCompositions,
    listAllCompositions,
    setField,
    expectRunAtMount,
    closeMenu,
    countAlerts,
    alerts,
    injected,
    columnNames,
  };
}
