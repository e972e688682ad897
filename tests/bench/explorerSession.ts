// The real program under WebKitWebDriver, connected to a bench server through Settings and showing
// the AQL Explorer with a query in its editor.
import { rmSync } from 'node:fs';
import { FlowsPage } from '../e2e/flowsPage.ts';
import { launchVintrel, makeDataDir, type VintrelSession } from '../e2e/launch.ts';

export interface ExplorerSession {
  session: VintrelSession;
  page: FlowsPage;
  /** Closes the program and removes its data folder. */
  close(): Promise<void>;
}

export async function openExplorer(serverUrl: string, query: string): Promise<ExplorerSession> {
  const dataDir = makeDataDir();
  let session: VintrelSession | undefined;
  const close = async () => {
    await session?.close();
    rmSync(dataDir, { recursive: true, force: true });
  };
  try {
    session = await launchVintrel({ dataDir, timeoutMs: 30_000 });
    const page = new FlowsPage(session);
    await page.waitForText('Dashboard', 30_000);
    await page.open('Main Menu', 'Settings');
    await page.clickButton('Add connection');
    await page.type('Name', 'Bench CDR');
    await page.type('CDR URL', serverUrl);
    await page.clickButton('Save Connection');
    await page.waitUntil(
      'return document.querySelector("footer")?.innerText.includes("Connected CDR : Bench CDR")',
    );
    await page.open('Main Menu', 'AQL Explorer');
    await page.fillEditor(query);
    return { session, page, close };
  } catch (error) {
    await close();
    throw error;
  }
}

const selectedTab = (label: string) =>
  `return [...document.querySelectorAll('[role=tab]')].some((t) => t.textContent === ${JSON.stringify(label)} && t.getAttribute('aria-selected') === 'true')`;

/** Waits until "Run Query" can be pressed again: the previous reply is shown. */
export async function runQueryReady(page: FlowsPage, timeoutMs = 120_000): Promise<void> {
  await page.waitUntil(
    `return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Run Query' && !b.disabled)`,
    [],
    timeoutMs,
  );
}

/** Shows the Results tab (where the first record of a result set is drawn), ready to run. */
export async function showResults(session: VintrelSession, page: FlowsPage): Promise<void> {
  if (!(await session.executeScript<boolean>(selectedTab('Results'))))
    await page.clickText('[role=tab]', 'Results');
  await page.waitUntil(selectedTab('Results'));
  await runQueryReady(page);
}

/** The sidebar's "EHR" group header, which each click folds or unfolds. */
export async function groupHeader(session: VintrelSession, page: FlowsPage): Promise<string> {
  return session.findElement(await page.locate('nav button[aria-expanded]', 'EHR'));
}
