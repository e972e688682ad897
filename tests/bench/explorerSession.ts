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
