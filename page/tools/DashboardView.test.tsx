import { render, screen, waitFor } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { CommandArgs } from '../components/bridge';
import { HISTORY_KEY } from '../requests/historyStore';
import {
  API,
  BASIC_ALICE,
  installViewHost,
  type ViewTestHost,
  type SentApiRequest,
} from '../test/viewTestKit';
import { COMPOSITION_COUNT_AQL, EHR_COUNT_AQL, countFromResultSet } from './dashboardCounts';
import { DashboardView } from './DashboardView';
import { NO_CDR_URL_DASHBOARD } from './useDashboardStats';

type Reply = { status: number; body: string } | { fail: string };
interface Replies {
  ehr: Reply;
  compositions: Reply;
  templates: Reply;
}

const resultSet = (cell: unknown) => ({ status: 200, body: JSON.stringify({ rows: [[cell]] }) });
const OK: Replies = {
  ehr: resultSet(3),
  compositions: resultSet('12'),
  templates: { status: 200, body: '[{"template_id":"a"},{"template_id":"b"}]' },
};

let host: ViewTestHost;
afterEach(() => host.uninstall());

function serve(replies: Replies, options: { cdrUrl?: string } = {}) {
  host = installViewHost(options);
  host.on('api_request', (args: CommandArgs) => {
    const request = args.request as SentApiRequest;
    const which =
      request.method === 'GET'
        ? 'templates'
        : request.body?.includes('COMPOSITION')
          ? 'compositions'
          : 'ehr';
    const reply = replies[which];
    if ('fail' in reply) throw reply.fail;
    return { status: reply.status, headers: {}, body: reply.body };
  });
}

const cardValues = () =>
  screen.getAllByTestId('stat-card').map((card) => card.querySelector('p:last-child')?.textContent);

describe('DashboardView', () => {
  it('sends the three requests at once, outside the history, and shows the counts', async () => {
    serve(OK);
    render(
      <StrictMode>
        <DashboardView />
      </StrictMode>,
    );
    expect(screen.getByText('Live counts from the connected CDR.')).toBeInTheDocument();
    await waitFor(() => expect(cardValues()).toEqual(['3', '12', '2']));
    expect(
      screen.getAllByTestId('stat-card').map((c) => c.querySelector('p')?.textContent),
    ).toEqual(['EHRs', 'Compositions', 'Templates']);
    const aql = (q: string) => ({
      method: 'POST',
      url: `${API}/query/aql`,
      headers: {
        Accept: 'application/json',
        'Content-Type': 'application/json',
        Authorization: BASIC_ALICE,
      },
      body: JSON.stringify({ q }),
    });
    const templates = {
      method: 'GET',
      url: `${API}/definition/template/adl1.4`,
      headers: { Accept: 'application/json', Authorization: BASIC_ALICE },
    };
    // A development render mounts twice: each mount loads once.
    expect(host.requests().slice(-3)).toEqual([
      aql(EHR_COUNT_AQL),
      aql(COMPOSITION_COUNT_AQL),
      templates,
    ]);
    expect(localStorage.getItem(HISTORY_KEY)).toBeNull();
  });

  it.each<[string, Partial<Replies>, string[]]>([
    ['a 204 template list', { templates: { status: 204, body: '' } }, ['3', '12', '0']],
    [
      'a template object in place of a list',
      { templates: { status: 200, body: '{}' } },
      ['3', '12', '0'],
    ],
    [
      'empty rows and a null cell',
      { ehr: { status: 200, body: '{"rows":[]}' }, compositions: resultSet(null) },
      ['0', '0', '2'],
    ],
    [
      'counts beyond 1e21 in plain digits, without grouping',
      { ehr: resultSet(1e21), compositions: resultSet('2.5e25') },
      ['1000000000000000000000', '25000000000000000000000000', '2'],
    ],
  ])('counts %s as shown', async (_name, replies, shown) => {
    serve({ ...OK, ...replies });
    render(<DashboardView />);
    await waitFor(() => expect(cardValues()).toEqual(shown));
  });

  it.each<[string, Partial<Replies>, string]>([
    [
      'a failing status',
      { compositions: { status: 500, body: '{}' } },
      'Request failed with status 500',
    ],
    [
      'a failing template list',
      { templates: { status: 404, body: '' } },
      'Request failed with status 404',
    ],
    [
      'a count that is text',
      { ehr: resultSet('abc') },
      'The CDR answered a count that is not a number: "abc"',
    ],
    [
      'a count that is an object',
      { compositions: resultSet({ n: 1 }) },
      'The CDR answered a count that is not a number: {"n":1}',
    ],
    [
      'a failed call',
      { templates: { fail: 'Request to http://x failed: connection refused' } },
      'Request to http://x failed: connection refused',
    ],
  ])('shows %s and no count at all', async (_name, replies, message) => {
    serve({ ...OK, ...replies });
    render(<DashboardView />);
    await screen.findByText(message);
    expect(cardValues()).toEqual(['—', '—', '—']);
  });

  it('shows "…" while the counts are on their way', async () => {
    host = installViewHost();
    const release = host.holdReplies();
    render(<DashboardView />);
    expect(cardValues()).toEqual(['…', '…', '…']);
    await waitFor(() => expect(host.requests()).toHaveLength(3));
    release(200, '{"rows":[[1]]}');
  });

  it('sends nothing without a CDR URL', async () => {
    serve(OK, { cdrUrl: '' });
    render(<DashboardView />);
    await screen.findByText(NO_CDR_URL_DASHBOARD);
    expect(cardValues()).toEqual(['—', '—', '—']);
    expect(host.requests()).toEqual([]);
  });
});

describe('countFromResultSet', () => {
  it.each<[string, unknown, number | string]>([
    ['a number', { rows: [[7, 'x']] }, 7],
    ['a numeric text', { rows: [['12']] }, 12],
    ['no rows member', {}, 0],
    ['an empty first row', { rows: [[]] }, 0],
    ['a blank text', { rows: [['  ']] }, 'not a number: "  "'],
    ['a list', { rows: [[[1]]] }, 'not a number: [1]'],
    [
      'a list 100,000 levels deep',
      JSON.parse(`{"rows":[[${'['.repeat(1e5)}${']'.repeat(1e5)}]]}`),
      `not a number: ${'['.repeat(60)}…`,
    ],
  ])('reads %s', (_name, result, expected) => {
    if (typeof expected === 'number') expect(countFromResultSet(result)).toBe(expected);
    else expect(() => countFromResultSet(result)).toThrow(expected);
  });
});
