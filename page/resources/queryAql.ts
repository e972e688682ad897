// The AQL behind the Query EHR and Query Compositions lists: base queries, filters and the request.
import type { RunOptions } from '../requests/useRequestRunner';

export const QUERY_EHR_FETCH_LIMIT = 500;
export const QUERY_COMPOSITIONS_FETCH_LIMIT = 200;

export const QUERY_EHR_BASE_AQL = [
  'SELECT',
  'e/ehr_id/value AS ehr_id,',
  'e/ehr_status/subject/external_ref/id/value AS external_ref_id,',
  'e/ehr_status/subject/external_ref/id/scheme AS external_ref_scheme,',
  'e/ehr_status/subject/external_ref/namespace AS namespace,',
  'e/time_created/value AS time_created',
  'FROM EHR e',
].join('\n');

export const QUERY_COMPOSITIONS_BASE_AQL = [
  'SELECT',
  'c/uid/value AS composition_uid,',
  'c/archetype_details/template_id/value AS template_id,',
  'c/name/value AS name,',
  'c/context/start_time/value AS start_time,',
  'c/composer/name AS composer,',
  'e/ehr_id/value AS ehr_id',
  'FROM EHR e CONTAINS COMPOSITION c',
].join('\n');

export interface QueryEhrFilters {
  externalRefId: string;
  externalRefScheme: string;
  namespace: string;
}

export interface QueryCompositionsFilters {
  ehrId: string;
  templateId: string;
}

/** Every "'" doubled, for a value inside a single-quoted AQL string literal. */
export function escapeAqlString(value: string): string {
  return value.replaceAll("'", "''");
}

// A backslash starts an escape sequence in an AQL string literal, and servers differ in how they
// read control characters there, so values holding either are refused rather than rewritten.
const UNSAFE_IN_LITERAL = /[\\\p{Cc}\u2028\u2029]/u;

/** Whether a (trimmed) filter value can go between quotes without changing the query's structure. */
export function isSafeAqlLiteral(value: string): boolean {
  return !UNSAFE_IN_LITERAL.test(value);
}

/** The form error for a filter value that cannot be sent, or null when it can. */
export function filterValueError(label: string, value: string): string | null {
  return isSafeAqlLiteral(value.trim())
    ? null
    : `${label} cannot contain a backslash, a line break or another control character.`;
}

type Condition = readonly [leftHand: string, value: string];

function withConditions(base: string, conditions: readonly Condition[]): string {
  const parts: string[] = [];
  for (const [leftHand, raw] of conditions) {
    const value = raw.trim();
    if (value === '') continue;
    // The views refuse such values first; this keeps the builder safe on its own.
    if (!isSafeAqlLiteral(value))
      throw new Error(`Unsafe AQL filter value: ${JSON.stringify(value)}`);
    parts.push(`${leftHand}${escapeAqlString(value)}'`);
  }
  if (parts.length === 0) return base;
  return `${base}\nWHERE ${parts.join('\nAND ')}`;
}

export function buildQueryEhrAql(filters: QueryEhrFilters): string {
  return withConditions(QUERY_EHR_BASE_AQL, [
    ["e/ehr_status/subject/external_ref/id/value = '", filters.externalRefId],
    ["e/ehr_status/subject/external_ref/id/scheme = '", filters.externalRefScheme],
    ["e/ehr_status/subject/external_ref/namespace = '", filters.namespace],
  ]);
}

export function buildQueryCompositionsAql(filters: QueryCompositionsFilters): string {
  return withConditions(QUERY_COMPOSITIONS_BASE_AQL, [
    ["e/ehr_id/value = '", filters.ehrId],
    ["c/archetype_details/template_id/value = '", filters.templateId],
  ]);
}

/** POST /query/aql with the text and the row limit as a compact JSON body. */
export function aqlQueryRequest(aql: string, fetch: number): RunOptions {
  return {
    method: 'POST',
    path: '/query/aql',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ q: aql, fetch }),
  };
}
