import { describe, expect, it } from 'vitest';
import { extractAqlParameters } from '../components/formatters';
import {
  EMPTY_QUERY_MESSAGE,
  aqlRunOptions,
  aqlRunRefusal,
  missingParameterMessage,
} from './aqlRun';
import { draggedPanelWidth } from './parameterPanelWidth';

const run = (query: string, values: Record<string, string> = {}) => {
  const parameters = extractAqlParameters(query);
  const refusal = aqlRunRefusal(query, parameters, values);
  return refusal === null ? aqlRunOptions(query, parameters, values) : { formError: refusal };
};

describe('running a query', () => {
  it('posts the trimmed query with the fetch limit and no parameters member', () => {
    expect(run('  SELECT e/ehr_id/value FROM EHR e\n')).toEqual({
      method: 'POST',
      path: '/query/aql',
      headers: { 'Content-Type': 'application/json' },
      body: '{"q":"SELECT e/ehr_id/value FROM EHR e","fetch":500}',
    });
  });

  it.each<[string, string, Record<string, string>, unknown]>([
    [
      'values trimmed and sent as text, each parameter once, in query order',
      'SELECT e FROM EHR e WHERE a = $b AND c = :a AND d = $b',
      { a: ' x ', b: '  42 ', unused: 'u' },
      { b: '42', a: 'x' },
    ],
    [
      'a "$" word inside a literal as no parameter',
      "SELECT e FROM EHR e WHERE n = '$x'",
      {},
      undefined,
    ],
    [
      'a commented-out parameter as no parameter',
      'SELECT e FROM EHR e -- WHERE n = $x',
      {},
      undefined,
    ],
  ])('sends %s', (_name, query, values, parameters) => {
    const prepared = run(query, values);
    if ('formError' in prepared) throw new Error(prepared.formError);
    const body = JSON.parse(prepared.body ?? '') as Record<string, unknown>;
    expect(Object.keys(body)).toEqual(
      parameters ? ['q', 'fetch', 'query_parameters'] : ['q', 'fetch'],
    );
    expect(body.query_parameters).toEqual(parameters);
  });

  it.each<[string, string, Record<string, string>, string]>([
    ['an empty query', '', {}, EMPTY_QUERY_MESSAGE],
    ['a query of blanks', ' \n\t ', {}, EMPTY_QUERY_MESSAGE],
    [
      'the first parameter without a value',
      'x = $a AND y = $b',
      { a: 'ok' },
      missingParameterMessage('b'),
    ],
    ['a value of blanks', 'x = $a AND y = $b', { a: '   ', b: '' }, missingParameterMessage('a')],
  ])('refuses %s', (_name, query, values, message) => {
    expect(run(query, values)).toEqual({ formError: message });
  });

  it('names the parameter between straight double quotes', () => {
    expect(missingParameterMessage('ehrId')).toBe(
      'Enter a value for the "ehrId" parameter before running the query.',
    );
  });
});

describe('draggedPanelWidth', () => {
  it.each([
    ['dragged left widens', 288, 500, 400, 388],
    ['dragged right narrows', 288, 500, 550, 238],
    ['far right stops at the least width', 288, 500, 5000, 200],
    ['far left stops at the most width', 288, 500, -5000, 640],
  ])('%s', (_name, start, startX, x, width) => {
    expect(draggedPanelWidth(start, startX, x)).toBe(width);
  });
});
