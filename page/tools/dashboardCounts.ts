// The Dashboard's three counts, sent straight through the builder: they are not timed, not
// recorded in the history and leave no diagnostics.
import type { ConnectionSettings } from '../requests/connections';
import { compactJson } from '../components/jsonText';
import { buildRequest, sendApiRequest } from '../requests/requestBuilder';

export const EHR_COUNT_AQL = 'SELECT COUNT(e/ehr_id/value) FROM EHR e';
export const COMPOSITION_COUNT_AQL = 'SELECT COUNT(c/uid/value) FROM EHR e CONTAINS COMPOSITION c';

export interface DashboardCounts {
  ehrCount: number;
  compositionCount: number;
  templateCount: number;
}

function failIfNotOk(status: number): void {
  if (status < 200 || status >= 300) throw new Error(`Request failed with status ${status}`);
}

function describeValue(value: unknown): string {
  const text = compactJson(value);
  return text.length > 60 ? `${text.slice(0, 60)}…` : text;
}

/** The first cell of the first row; absent cells count 0, a value that is no number fails. */
export function countFromResultSet(result: unknown): number {
  const rows = (result as { rows?: unknown } | null)?.rows;
  const cell: unknown = Array.isArray(rows) && Array.isArray(rows[0]) ? rows[0][0] : undefined;
  if (cell === undefined || cell === null) return 0;
  if (typeof cell === 'number') return cell;
  const count = typeof cell === 'string' && cell.trim() !== '' ? Number(cell) : Number.NaN;
  // A text such as "abc" or an object would read as NaN: that is no count to show.
  if (!Number.isFinite(count)) {
    throw new Error(`The CDR answered a count that is not a number: ${describeValue(cell)}`);
  }
  return count;
}

export async function fetchAqlCount(settings: ConnectionSettings, aql: string): Promise<number> {
  const built = buildRequest(settings, {
    path: '/query/aql',
    headers: { 'Content-Type': 'application/json' },
  });
  const reply = await sendApiRequest({
    method: 'POST',
    url: built.url,
    headers: built.headers,
    body: JSON.stringify({ q: aql }),
  });
  failIfNotOk(reply.status);
  return countFromResultSet(JSON.parse(reply.body));
}

export async function fetchTemplateCount(settings: ConnectionSettings): Promise<number> {
  const built = buildRequest(settings, { path: '/definition/template/adl1.4' });
  const reply = await sendApiRequest({ method: 'GET', url: built.url, headers: built.headers });
  if (reply.status === 204) return 0;
  failIfNotOk(reply.status);
  const list: unknown = JSON.parse(reply.body);
  return Array.isArray(list) ? list.length : 0;
}

/** All three at once; the first failure decides, and nothing of the others is kept. */
export async function fetchDashboardCounts(settings: ConnectionSettings): Promise<DashboardCounts> {
  const [ehrCount, compositionCount, templateCount] = await Promise.all([
    fetchAqlCount(settings, EHR_COUNT_AQL),
    fetchAqlCount(settings, COMPOSITION_COUNT_AQL),
    fetchTemplateCount(settings),
  ]);
  return { ehrCount, compositionCount, templateCount };
}
