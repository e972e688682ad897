// Opens every view of the sidebar in the real program against the local test server, runs its
// request with seed data where one is natural, and saves what the window shows at the default
// size and a wide one, light and dark, for people to look at. A tool, not a test.
// Run after building: npx tsx tests/tools/screenshotTour.ts [out-folder]
import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import {
  NAV_BOTTOM_ITEMS,
  NAV_GROUPS,
  type NavId,
  type NavItem,
} from '../../page/frame/navigation.ts';
import {
  SEED_COMPOSITIONS,
  SEED_EHRS,
  SEED_QUERIES,
  SEED_TEMPLATE_ID,
  seedVersionUid,
  templateXml,
} from '../cdr/seed.ts';
import { startCdrServer, type CdrServer } from '../cdr/server.ts';
import { call } from '../cdr/test_client.ts';
import { FlowsPage } from '../e2e/flowsPage.ts';
import {
  launchVintrel,
  programWindows,
  type ScreenSize,
  type VintrelSession,
} from '../e2e/launch.ts';

const SIZES: readonly ScreenSize[] = [
  { width: 1000, height: 600 },
  { width: 1600, height: 1000 },
];
const WIDE = SIZES[SIZES.length - 1]!;
const THEMES = ['light', 'dark'] as const;
type Theme = (typeof THEMES)[number];
const TOUR_LIMIT_MS = 20 * 60_000;

const ALICE = SEED_EHRS.alice;
const BOB = SEED_EHRS.bob;
const BP = SEED_COMPOSITIONS.aliceBloodPressure;
const QUERY = SEED_QUERIES[2];
const TOUR_QUERY_NAME = 'org.vintrel::tour_query';

interface Tour {
  server: CdrServer;
  session: VintrelSession;
  page: FlowsPage;
}

type Step = (tour: Tour) => Promise<void>;

/** Types the fields, then clicks the button and waits for the status of its request. */
function request(fields: Record<string, string>, button: string, editor?: Step): Step {
  return async (tour) => {
    for (const [label, value] of Object.entries(fields)) await tour.page.type(label, value);
    await editor?.(tour);
    await submit(tour, button);
  };
}

const editorText =
  (text: string | ((tour: Tour) => Promise<string>)): Step =>
  async (tour) =>
    tour.page.fillEditor(typeof text === 'string' ? text : await text(tour));

async function exampleComposition({ server }: Tour): Promise<string> {
  const answer = await call(
    server,
    'GET',
    `/definition/template/adl1.4/${SEED_TEMPLATE_ID}/example`,
  );
  return answer.text;
}

/** The EHR's current EHR_STATUS, to send back as its next version. */
async function currentEhrStatus({ server }: Tour): Promise<{ uid: string; body: string }> {
  const answer = await call(server, 'GET', `/ehr/${ALICE.ehrId}/ehr_status`);
  const status = answer.json() as { uid: { value: string } };
  return { uid: status.uid.value, body: JSON.stringify(status, null, 2) };
}

async function submit({ server, page }: Tour, button: string): Promise<void> {
  const before = server.requests.length;
  await page.clickButton(button);
  for (let i = 0; i < 150 && server.requests.length === before; i++) await page.pause(100);
  await page.status().catch(() => undefined);
}

/** What each view asks before its screenshots; views missing here are shown as they open. */
const STEPS: Partial<Record<NavId, Step>> = {
  'aql-explorer': request(
    {},
    'Run Query',
    editorText('SELECT e/ehr_id/value AS ehr_id FROM EHR e'),
  ),
  'query-ehr': request({}, 'Run Query'),
  'get-ehr-by-id': request({ 'EHR Id': ALICE.ehrId }, 'Submit'),
  'create-ehr-with-id': request({ 'EHR Id': '4b6d2f0e-8a1c-4e3b-9d7f-2c5a8e1b3f60' }, 'Create'),
  'get-ehr-by-subject': request(
    { 'Subject Id': BOB.subjectId, 'Subject Namespace': BOB.namespace },
    'Submit',
  ),
  'create-ehr': request({}, 'Create'),
  'get-ehr-status-by-version-id': request(
    { 'EHR Id': ALICE.ehrId, 'Version Uid': seedVersionUid(ALICE.statusUid, 2) },
    'Submit',
  ),
  'get-ehr-status-at-time': request({ 'EHR Id': ALICE.ehrId }, 'Submit'),
  'update-ehr-status': async (tour) => {
    const { uid, body } = await currentEhrStatus(tour);
    await request(
      { 'EHR Id': ALICE.ehrId, 'EHR_STATUS Uid': uid },
      'Update',
      editorText(body),
    )(tour);
  },
  'get-versioned-ehr-status': request({ 'EHR Id': ALICE.ehrId }, 'Submit'),
  'get-versioned-ehr-status-revision-history': request({ 'EHR Id': ALICE.ehrId }, 'Submit'),
  'get-versioned-ehr-status-version-at-time': request({ 'EHR Id': ALICE.ehrId }, 'Submit'),
  'get-versioned-ehr-status-version-by-id': request(
    { 'EHR Id': ALICE.ehrId, 'Version Uid': seedVersionUid(ALICE.statusUid, 1) },
    'Submit',
  ),
  'query-compositions': request({}, 'Run Query'),
  'get-composition-at-time': request({ 'EHR Id': BP.ehrId, 'Composition Uid': BP.uid }, 'Submit'),
  'update-composition': async (tour) => {
    await tour.page.type('EHR Id', BP.ehrId);
    await tour.page.type('Composition Uid', BP.uid);
    await tour.page.clickButton('Load current');
    await tour.page.waitUntil('return document.querySelector(arguments[0]).value !== ""', [
      await tour.page.fieldCss('Preceding version uid'),
    ]);
    await submit(tour, 'Update');
  },
  'create-composition': request(
    { 'EHR Id': ALICE.ehrId },
    'Create',
    editorText(exampleComposition),
  ),
  'get-versioned-composition': request({ 'EHR Id': BP.ehrId, 'Composition Uid': BP.uid }, 'Submit'),
  'get-versioned-composition-version-at-time': request(
    { 'EHR Id': BP.ehrId, 'Composition Uid': BP.uid },
    'Submit',
  ),
  'get-versioned-composition-version-by-id': request(
    { 'EHR Id': BP.ehrId, 'Composition Uid': BP.uid, 'Version Uid': seedVersionUid(BP.uid, 2) },
    'Submit',
  ),
  'get-versioned-composition-revision-history': request(
    { 'EHR Id': BP.ehrId, 'Composition Uid': BP.uid },
    'Submit',
  ),
  'upload-template': request({}, 'Upload', editorText(templateXml('vintrel.tour.v1', 'Tour'))),
  'get-template': request({ 'Template Id': SEED_TEMPLATE_ID }, 'Submit'),
  'example-composition': request({ 'Template Id': SEED_TEMPLATE_ID }, 'Submit'),
  'store-query': request({ 'Qualified Query Name': TOUR_QUERY_NAME }, 'Store', editorText(QUERY.q)),
  'store-query-version': request(
    { 'Qualified Query Name': TOUR_QUERY_NAME, Version: '1.1.0' },
    'Store',
    editorText(QUERY.q),
  ),
  'get-stored-query-at-version': request(
    { 'Qualified Query Name': QUERY.name, Version: QUERY.version },
    'Submit',
  ),
  'delete-query': request(
    { 'Qualified Query Name': QUERY.name, Version: QUERY.version },
    'Retrieve',
  ),
};

interface Stop {
  group: string;
  item: NavItem;
}

/** Every view the sidebar routes to, in its order; Request History last, once it has entries. */
function stops(): Stop[] {
  const all = [
    ...NAV_GROUPS.flatMap((group) => group.items.map((item) => ({ group: group.label, item }))),
    ...NAV_BOTTOM_ITEMS.map((item) => ({ group: 'Main Menu', item })),
  ].filter(({ item }) => !item.externalUrl);
  const last = (stop: Stop) => (stop.item.id === 'request-history' ? 1 : 0);
  return all.sort((a, b) => last(a) - last(b));
}

async function setTheme({ session }: Tour, theme: Theme): Promise<void> {
  const dark = () =>
    session.executeScript<boolean>('return document.documentElement.classList.contains("dark")');
  if ((await dark()) === (theme === 'dark')) return;
  await session.click(await session.findElement('button[role="switch"][aria-label="Dark Mode"]'));
  await session.waitFor(
    'return document.documentElement.classList.contains("dark") === arguments[0]',
    5000,
    [theme === 'dark'],
  );
}

async function shoot(tour: Tour, path: string): Promise<void> {
  // Colour transitions take 0.15 s; a resized view lays out and draws its lines anew.
  await tour.page.pause(700);
  const [id] = await programWindows(tour.session);
  await tour.session.x11('import', ['-window', id ?? 'root', path]);
}

// Elements whose own text runs past their box where nothing scrolls or cuts it on purpose: the
// overflows a user sees as text over a border. Listed beside the screenshots as leads to look at.
const TEXT_OVERRUNS = `
  const cuts = (e) => { const s = getComputedStyle(e); return s.overflowX !== 'visible' || s.textOverflow === 'ellipsis'; };
  const found = [];
  for (const e of document.querySelectorAll('main *, aside *, footer *, header *, [role=dialog] *')) {
    if (e.clientWidth === 0 || e.scrollWidth <= e.clientWidth + 1 || cuts(e)) continue;
    if (![...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '')) continue;
    found.push(e.textContent.trim().slice(0, 40));
  }
  return found;
`;

const ABOUT_CLOSE = '[role="dialog"] button[aria-label="Close"]';

/** Opens the About dialog for the length of one screenshot: it covers the theme switch. */
async function shootAbout(tour: Tour, stop: Stop, path: string): Promise<void> {
  await tour.page.clickText('aside button span.truncate', stop.item.label);
  await tour.session.waitFor('return !!document.querySelector("[role=dialog]")', 5000);
  await shoot(tour, path);
  await tour.session.click(await tour.session.findElement(ABOUT_CLOSE));
  await tour.session.waitFor('return !document.querySelector("[role=dialog]")', 5000);
}

async function visit(tour: Tour, stop: Stop, index: number, outDir: string): Promise<string[]> {
  const { id, label } = stop.item;
  if (id !== 'about') {
    await tour.page.open(stop.group, label);
    await STEPS[id]?.(tour);
  }
  const saved: string[] = [];
  for (const size of SIZES) {
    await tour.page.resizeWindow(size.width, size.height);
    for (const theme of THEMES) {
      await setTheme(tour, theme);
      const name = `${shotPrefix(index, id)}-${theme}-${size.width}x${size.height}.png`;
      const path = resolve(outDir, name);
      await (id === 'about' ? shootAbout(tour, stop, path) : shoot(tour, path));
      saved.push(name);
      const overruns = await tour.session.executeScript<string[]>(TEXT_OVERRUNS);
      if (overruns.length > 0)
        console.log(`  text past its box in ${name}: ${overruns.join(' | ')}`);
    }
  }
  await tour.page.resizeWindow(SIZES[0]!.width, SIZES[0]!.height);
  await setTheme(tour, 'light');
  return saved;
}

const shotPrefix = (index: number, id: NavId) => `${String(index).padStart(2, '0')}-${id}`;

async function main(): Promise<void> {
  const outDir = resolve(process.argv[2] ?? 'build/screenshot-tour');
  mkdirSync(outDir, { recursive: true });
  const limit = setTimeout(() => {
    console.error(`the tour took longer than ${TOUR_LIMIT_MS / 60_000} minutes`);
    process.exit(1);
  }, TOUR_LIMIT_MS);
  const server = await startCdrServer();
  const session = await launchVintrel({ screen: WIDE });
  const tour: Tour = { server, session, page: new FlowsPage(session) };
  const failed: string[] = [];
  try {
    await tour.page.waitForText('Dashboard', 30_000);
    await tour.page.saveConnection('Local test CDR', server.url, server.username, server.password);
    await session.click(
      await session.findElement('button[role="switch"][aria-label="Admin Mode"]'),
    );
    for (const [index, stop] of stops().entries()) {
      try {
        const saved = await visit(tour, stop, index, outDir);
        console.log(`${stop.item.label}: ${saved.join(' ')}`);
      } catch (error) {
        failed.push(stop.item.label);
        await shoot(tour, resolve(outDir, `${shotPrefix(index, stop.item.id)}-failed.png`));
        console.error(`${stop.item.label}: ${(error as Error).message}`);
      }
    }
  } finally {
    await session.close();
    await server.stop();
    clearTimeout(limit);
  }
  console.log(`screenshots in ${outDir}`);
  if (failed.length > 0) {
    console.error(`views that could not be shown: ${failed.join(', ')}`);
    process.exitCode = 1;
  }
}

await main();
