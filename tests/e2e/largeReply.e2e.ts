// A reply over the page's bound end to end: the host keeps it aside, the panel says so and saves
// it through the save dialog, byte for byte. Run: node --import tsx --test
// tests/e2e/largeReply.e2e.ts (after building; VINTREL_SHOTS_DIR, when set, receives screenshots).
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { largeResultSet } from '../cdr/behaviour.ts';
import { connectInSettings, flowSuite } from './flowSuite.ts';
import { saveDialogOf } from './saveDialog.ts';

const BODY_BYTES = 70_000_000; // over the 64 MiB the page is handed
const LINE =
  'The response is too large to show here (67 MB, more than the 64 MB this program shows). ' +
  'Save it to a file to read it.';

const suite = flowSuite({ name: 'large-reply', scratch: true, ready: connectInSettings });

const keptFolder = () => join(suite.dataDir, 'cache', 'vintrel', 'kept-replies');

/** The files the running program keeps: each program has a folder of its own there. */
function keptFiles(): string[] {
  const programs = readdirSync(keptFolder());
  assert.equal(programs.length, 1, "one folder, the running program's");
  const own = join(keptFolder(), programs[0]!);
  return readdirSync(own).map((name) => join(own, name));
}

describe('a reply over the bound', () => {
  it('is offered for saving and saved exactly as sent', { timeout: 120_000 }, async () => {
    suite.server.setBehaviour({
      largeBodyBytes: BODY_BYTES,
      match: { method: 'POST', path: '/query/aql' },
    });
    await suite.page.open('Main Menu', 'AQL Explorer');
    await suite.page.fillEditor('SELECT e/ehr_id/value AS ehr_id FROM EHR e');
    assert.equal(await suite.submit('Run Query'), '200');
    await suite.page.waitForText(LINE, 60_000);
    await suite.shoot('kept');

    const kept = keptFiles();
    assert.equal(kept.length, 1, 'one body kept aside');
    assert.equal(statSync(kept[0]!).mode & 0o777, 0o600);

    const target = join(suite.scratch, 'large result.json');
    const dialog = await saveDialogOf(suite.session, () =>
      suite.page.clickButton('Save response…'),
    );
    await dialog.save(target);
    await suite.page.waitForText('Saved', 60_000);

    const { chunks, length } = largeResultSet(BODY_BYTES);
    const sent = Buffer.from([...chunks()].join(''));
    const saved = readFileSync(target);
    assert.equal(saved.length, length);
    assert.ok(saved.equals(sent), 'the saved file holds the body byte for byte');

    // Kept bodies do not outlive the program.
    await suite.restart();
    assert.deepEqual(keptFiles(), []);
  });
});
