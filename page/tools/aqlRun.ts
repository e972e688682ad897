// What the AQL Explorer sends for a query, and the checks it makes before sending anything.
import type { RunOptions } from '../requests/useRequestRunner';

export const AQL_EXPLORER_FETCH_LIMIT = 500;
export const DEFAULT_AQL_QUERY = ['SELECT', 'e/ehr_id/value AS ehr_id', 'FROM EHR e'].join('\n');
export const EMPTY_QUERY_MESSAGE = 'Enter an AQL query before running it.';

export function missingParameterMessage(name: string): string {
  return `Enter a value for the "${name}" parameter before running the query.`;
}

/** The query body: `q` trimmed, `fetch`, and the values as text only when there are parameters. */
export function aqlQueryBody(
  query: string,
  parameters: readonly string[],
  values: Readonly<Record<string, string>>,
): string {
  const body: Record<string, unknown> = { q: query.trim(), fetch: AQL_EXPLORER_FETCH_LIMIT };
  if (parameters.length > 0) {
    body.query_parameters = Object.fromEntries(
      parameters.map((name) => [name, (values[name] ?? '').trim()]),
    );
  }
  return JSON.stringify(body);
}

/** The message that stops a run: an empty query first, then the first parameter without a value. */
export function aqlRunRefusal(
  query: string,
  parameters: readonly string[],
  values: Readonly<Record<string, string>>,
): string | null {
  if (query.trim() === '') return EMPTY_QUERY_MESSAGE;
  const blank = parameters.find((name) => (values[name] ?? '').trim() === '');
  return blank === undefined ? null : missingParameterMessage(blank);
}

export function aqlRunOptions(
  query: string,
  parameters: readonly string[],
  values: Readonly<Record<string, string>>,
): RunOptions {
  return {
    method: 'POST',
    path: '/query/aql',
    headers: { 'Content-Type': 'application/json' },
    body: aqlQueryBody(query, parameters, values),
  };
}
