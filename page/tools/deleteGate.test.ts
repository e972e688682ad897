import { describe, expect, it } from 'vitest';
import { canDeleteQuery, type DeleteGateState } from './deleteGate';

const READY: DeleteGateState = {
  adminMode: true,
  loading: false,
  status: 200,
  queryText: 'SELECT e FROM EHR e',
  retrieved: { name: 'org.x::q', version: '1.0.0' },
  fields: { name: ' org.x::q ', version: '1.0.0 ' },
};

describe('canDeleteQuery', () => {
  it('allows a retrieved version whose fields, trimmed, still name it', () => {
    expect(canDeleteQuery(READY)).toBe(true);
  });

  it.each<[string, Partial<DeleteGateState>]>([
    ['admin mode is off', { adminMode: false }],
    ['a request is in flight', { loading: true }],
    ['the retrieval answered 404 with a q', { status: 404 }],
    ['the retrieval answered 500', { status: 500 }],
    ['no reply is known', { status: null }],
    ['the reply holds no query text', { queryText: null }],
    ['nothing was retrieved', { retrieved: null }],
    ['the version field moved away', { fields: { name: 'org.x::q', version: '1.0.1' } }],
    ['the name field moved away', { fields: { name: 'org.x::other', version: '1.0.0' } }],
  ])('refuses when %s', (_reason, change) => {
    expect(canDeleteQuery({ ...READY, ...change })).toBe(false);
  });
});
