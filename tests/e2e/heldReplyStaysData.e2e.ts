// A reply the host holds for the page is data only: page script that names it as a script, a
// module or a style sheet gets it neither run nor applied, whatever type the server gave it, while
// the page's own fetch still shows it. Run: node --import tsx --test
// tests/e2e/heldReplyStaysData.e2e.ts (after building; VINTREL_SHOTS_DIR, when set, receives
// screenshots).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { largeResultSet } from '../cdr/behaviour.ts';
import { connectInSettings, flowSuite } from './flowSuite.ts';

const HELD_PATH = '/held-reply';
// Over the 64 KiB a reply carries inside itself: the host holds the body for the page to fetch.
const PADDING = `/*${'x'.repeat(80_000)}*/\n`;
const SERVER_TYPES = [
  'text/html',
  'application/javascript',
  'text/css',
  'application/octet-stream',
];
const KINDS = ['script', 'module', 'style'] as const;
type Kind = (typeof KINDS)[number];

/** What the body does if it runs (a script) or applies (a style sheet): it leaves its label. */
const bodyFor = (kind: Kind, label: string): string =>
  kind === 'style'
    ? `${PADDING}html { --held-reply: "${label}"; }\n`
    : `${PADDING}window.__heldReplyRan = (window.__heldReplyRan || []).concat(${JSON.stringify(label)});\n`;

// Inserts the element naming the held body and reports which event it fired (at most 10 s), what
// ran and what style the root took.
const INSERT = `
  const done = arguments[arguments.length - 1];
  const [kind, src] = arguments;
  const element = document.createElement(kind === 'style' ? 'link' : 'script');
  if (kind === 'style') { element.rel = 'stylesheet'; element.href = src; }
  else { if (kind === 'module') element.type = 'module'; element.src = src; }
  let late;
  const finish = (event) => {
    clearTimeout(late);
    const styled = getComputedStyle(document.documentElement).getPropertyValue('--held-reply').trim();
    element.remove();
    done({ event, ran: window.__heldReplyRan ?? [], styled });
  };
  late = setTimeout(() => finish('neither load nor error after 10 s'), 10_000);
  element.addEventListener('load', () => finish('load'));
  element.addEventListener('error', () => finish('error'));
  document.head.append(element);`;

const suite = flowSuite({ name: 'held-reply', ready: connectInSettings });

/** Has the server answer the body typed as given, sends the request, answers the held body's id. */
async function heldBodyOf(type: string, body: string): Promise<string> {
  suite.server.setBehaviour({
    respond: { status: 200, body, headers: { 'Content-Type': type } },
    match: { path: HELD_PATH },
  });
  const authorization = `Basic ${Buffer.from(`${suite.server.username}:${suite.server.password}`).toString('base64')}`;
  const reply = await suite.session.invoke('api_request', {
    request: { method: 'GET', url: suite.server.url + HELD_PATH, headers: { authorization } },
  });
  assert.equal(reply.ok, true, JSON.stringify(reply));
  const held = (reply.value as { heldBody?: { id: string } }).heldBody;
  assert.ok(held, `${type}: the body is held for the page`);
  return held.id;
}

describe('a held reply', () => {
  it(
    'neither runs as a script or module nor applies as a style sheet, whatever its type',
    { timeout: 180_000 },
    async () => {
      const outcomes: Record<string, string> = {};
      try {
        for (const type of SERVER_TYPES) {
          for (const kind of KINDS) {
            const label = `${type} as ${kind}`;
            const id = await heldBodyOf(type, bodyFor(kind, label));
            const seen = await suite.session.executeAsyncScript<{
              event: string;
              ran: string[];
              styled: string;
            }>(INSERT, [kind, `/reply-body/${id}/0`]);
            const took = seen.ran.includes(label) || seen.styled.includes(label);
            const event = kind === 'style' ? '' : `, ${seen.event}`;
            outcomes[label] = `${took ? (kind === 'style' ? 'applied' : 'ran') : 'inert'}${event}`;
            console.log(`held reply typed ${label}: ${outcomes[label]}`);
          }
        }
      } finally {
        suite.server.setBehaviour({});
      }
      const inert = (kind: Kind) => (kind === 'style' ? 'inert' : 'inert, error');
      assert.deepEqual(
        outcomes,
        Object.fromEntries(
          SERVER_TYPES.flatMap((type) => KINDS.map((kind) => [`${type} as ${kind}`, inert(kind)])),
        ),
      );
    },
  );

  it('still reaches its view through the page’s own fetch', { timeout: 90_000 }, async () => {
    suite.server.setBehaviour({
      largeBodyBytes: 300_000,
      match: { method: 'POST', path: '/query/aql' },
    });
    try {
      await suite.page.open('Main Menu', 'AQL Explorer');
      await suite.page.fillEditor('SELECT e/ehr_id/value AS ehr_id FROM EHR e');
      assert.equal(await suite.submit('Run Query'), '200');
      await suite.page.waitForText('00000000-0000-4000-8000-000000000000');
      const fetched = await suite.session.executeScript<number>(
        'return performance.getEntriesByName("reply:fetched")[0]?.detail?.bytes ?? 0',
      );
      assert.equal(fetched, largeResultSet(300_000).length, 'the body came as a held one');
      await suite.shoot('held-reply-shown');
    } finally {
      suite.server.setBehaviour({});
    }
  });
});
