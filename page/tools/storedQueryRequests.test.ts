import { describe, expect, it } from 'vitest';
import {
  deleteStoredQueryRequest,
  readStoredQueryRequest,
  storeQueryRequest,
} from './storedQueryRequests';

describe('stored-query requests', () => {
  it.each([
    [' org.x::q ', null, '/definition/query/org.x%3A%3Aq'],
    [' org.x::q ', ' 1.0.0 ', '/definition/query/org.x%3A%3Aq/1.0.0'],
    ['   ', null, '/definition/query/'],
  ])('stores %j version %j under %s, text trimmed, as plain text', (name, version, path) => {
    expect(storeQueryRequest(name, version, '\n SELECT e FROM EHR e \n')).toEqual({
      method: 'PUT',
      path,
      headers: { 'Content-Type': 'text/plain' },
      body: 'SELECT e FROM EHR e',
    });
  });

  it('reads a version with name and version as typed', () => {
    expect(readStoredQueryRequest('org.x::q ', '1.0.0')).toEqual({
      method: 'GET',
      path: '/definition/query/org.x%3A%3Aq%20/1.0.0',
    });
  });

  it('deletes below the administration base path', () => {
    expect(deleteStoredQueryRequest('org.x::q', '1.0.0')).toEqual({
      method: 'DELETE',
      path: '/query/org.x%3A%3Aq/1.0.0',
      admin: true,
    });
  });
});
