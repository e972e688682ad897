// The history's room once a character beyond Latin-1 has been in it, in the real engine: the web
// view counts a text by how it holds it, and texts read back from a stored value that held such a
// character are held at two bytes a character even when none of them does. Entries of 20 KB are
// stored as an earlier run leaves them, the oldest alone with a dash; then Latin-1 templates of
// real size are uploaded through the form, and the form's note and Request History say what was
// kept: the oldest entries give way only as far as the storage needs.
// Run: node --import tsx --test tests/e2e/historyRoom.e2e.ts (after building; VINTREL_SHOTS_DIR,
// when set, receives screenshots).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { HISTORY_KEY } from '../../page/requests/historyStore.ts';
import { SEED_EHRS } from '../cdr/seed.ts';
import { CONNECTED_AT_DEFAULT_SIZE, flowSuite } from './flowSuite.ts';
import { largeTemplateXml } from './largeTemplate.ts';

const suite = flowSuite({ name: 'history-room', ...CONNECTED_AT_DEFAULT_SIZE });
// The history's line in a form, apart from its error line.
const FORM_NOTE = 'form p[role=status]';
const ONE_REMOVED = 'The history was full: its oldest entry was removed to make room.';
const DARK_SWITCH = 'button[role="switch"][aria-label="Dark Mode"]';
// An entry's duration tells the seeded entries apart in the list: the i-th shows FIRST_MS + i.
const FIRST_MS = 100;
// Request History's count line.
const COUNT = 'main section header span';

/**
 * `count` POSTs of a 20 KB composition, newest first; the oldest alone holds a dash, in a note of
 * `oldestNote` characters.
 */
function seededHistory(serverUrl: string, count: number, oldestNote: number): string {
  const entries = Array.from({ length: count }, (_, i) => {
    const oldest = i === count - 1;
    return {
      method: 'POST',
      url: `${serverUrl}/mostrand/rest/openehr/v1/ehr/${SEED_EHRS.alice.ehrId}/composition`,
      headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
      body: JSON.stringify({
        _type: 'COMPOSITION',
        name: { value: oldest ? 'Vital signs – seated' : 'Vital signs' },
        content: [{ _type: 'OBSERVATION', note: 'x'.repeat(oldest ? oldestNote : 20_000) }],
      }),
      requestedAt: new Date(Date.UTC(2026, 0, 1, 10, 0, count - i)).toISOString(),
      durationMs: FIRST_MS + i,
      status: 201,
      id: `seeded-${i}`,
    };
  });
  return JSON.stringify(entries);
}

/** What the form's note says once the upload's reply shows, or the empty text for no note. */
async function upload(templateId: string, size: number): Promise<string> {
  const { page } = suite;
  await page.open('ADL 1.4 TEMPLATE', 'Upload a template');
  // Latin-1 through and through: the storage may hold it at a byte a character.
  const xml = largeTemplateXml(templateId, size, false);
  assert.ok(xml.length >= size && xml.length < size + 1000, `${xml.length} characters`);
  await page.fillEditor(xml);
  assert.equal(await suite.submit('Upload'), '201');
  assert.equal(await page.errorLine(), '', 'no failure line');
  return suite.session.executeScript<string>(
    'return document.querySelector(arguments[0])?.textContent ?? ""',
    [FORM_NOTE],
  );
}

/** Request History's count line and its list, each entry named by what its row shows. */
async function listed(): Promise<{ count: string; rows: string[] }> {
  const { page, session } = suite;
  await page.open('Main Menu', 'Request History');
  await page.waitUntil('return !!document.querySelector("main ul li button")');
  return session.executeScript<{ count: string; rows: string[] }>(
    `const [firstMs, countCss] = arguments;
     const count = document.querySelector(countCss).textContent;
     const rows = [...document.querySelectorAll('main ul li button')].map((row) => {
       const text = row.innerText;
       if (/^POST\\s[\\s\\S]*adl1\\.4\\s[\\s\\S]*201/.test(text)) return 'upload';
       const ms = /(\\d+) ms$/.exec(text.trim());
       return ms && /^POST\\s[\\s\\S]*composition\\s[\\s\\S]*201/.test(text)
         ? 'seeded-' + (Number(ms[1]) - firstMs)
         : text;
     });
     return { count, rows };`,
    [FIRST_MS, COUNT],
  );
}

async function shootSizes(name: string): Promise<void> {
  const { page, session } = suite;
  for (const [width, height] of [
    [1000, 600],
    [1600, 1000],
  ] as const) {
    await page.resizeWindow(width, height);
    await session.x11('xdotool', ['mousemove', '0', '0']);
    await page.pause(500);
    await suite.shoot(`${name}-${width}x${height}-light`);
    await session.executeScript('document.querySelector(arguments[0]).click()', [DARK_SWITCH]);
    await page.pause(500);
    await suite.shoot(`${name}-${width}x${height}-dark`);
    await session.executeScript('document.querySelector(arguments[0]).click()', [DARK_SWITCH]);
  }
  await page.resizeWindow(1000, 600);
}

/** The rows as runs, "seeded 0-97" for the seeded entries 0 to 97 in order. */
function runs(rows: readonly string[]): string[] {
  const said: string[] = [];
  let run: [number, number] | null = null;
  const close = () => {
    if (run) said.push(`seeded ${run[0]}-${run[1]}`);
    run = null;
  };
  for (const row of rows) {
    const seeded = /^seeded-(\d+)$/.exec(row);
    const n = Number(seeded?.[1]);
    if (seeded && run && n === run[1] + 1) run[1] = n;
    else {
      close();
      if (seeded) run = [n, n];
      else said.push(row);
    }
  }
  close();
  return said;
}

interface Upload {
  size: number;
  /** The form's note after it; empty for none. */
  note: string;
  /** Request History's count line and its entries after it, as runs. */
  count: string;
  rows: string[];
}

// Without the dashed oldest entry, the others and the uploads are Latin-1 text: 98 entries of
// 20 KB and a 1.9 MB upload are 3.9 million characters, and so are 27 such entries and uploads of
// 1.9 and 2.0 MB; the storage holds 5 MiB. With it, the list costs two bytes a character: the
// first upload has no room beside it (its 400 KB note sees to that among 28 entries).
interface Case {
  seeded: number;
  /** The length of the dashed oldest entry's note. */
  oldestNote: number;
  uploads: Upload[];
}

const CASES: [string, Case][] = [
  [
    '99 entries, then a 1.9 MB upload',
    {
      seeded: 99,
      oldestNote: 20_000,
      uploads: [
        {
          size: 1_900_000,
          note: ONE_REMOVED,
          count: '99 requests',
          rows: ['upload', 'seeded 0-97'],
        },
      ],
    },
  ],
  [
    '28 entries, the oldest of 400 KB, then uploads of 1.9 and 2.0 MB',
    {
      seeded: 28,
      oldestNote: 400_000,
      uploads: [
        {
          size: 1_900_000,
          note: ONE_REMOVED,
          count: '28 requests',
          rows: ['upload', 'seeded 0-26'],
        },
        {
          size: 2_000_000,
          note: '',
          count: '29 requests',
          rows: ['upload', 'upload', 'seeded 0-26'],
        },
      ],
    },
  ],
];

let templates = 0;

describe('a history that held a character beyond Latin-1', () => {
  for (const [name, { seeded, oldestNote, uploads }] of CASES) {
    it(`gives up only the entries the storage needs: ${name}`, { timeout: 300_000 }, async () => {
      const { session, server } = suite;
      await session.executeScript('localStorage.setItem(arguments[0], arguments[1])', [
        HISTORY_KEY,
        seededHistory(server.url, seeded, oldestNote),
      ]);
      const seen = [];
      for (const { size } of uploads) {
        const note = await upload(`Vintrel IPS room ${++templates}`, size);
        const { count, rows } = await listed();
        seen.push({ size, note, count, rows: runs(rows) });
      }
      assert.deepEqual(seen, uploads);
      for (const [what, css] of [
        ['the count', COUNT],
        ['the newest entry', 'main ul li:first-child button'],
      ] as const)
        assert.ok(await suite.page.elementInWindow(css), `${what} shows in the window`);
      await shootSizes(`after-${seeded}`);
    });
  }
});
