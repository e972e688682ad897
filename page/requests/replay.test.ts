import { describe, expect, it } from 'vitest';
import type { ConnectionSettings } from './connections';
import type { HistoryEntry } from './historyStore';
import { belongsToServer, displayPath, prepareReplay } from './replay';

const entry = (url: string, headers: Record<string, string>, body?: string): HistoryEntry => ({
  method: 'POST',
  url,
  headers,
  ...(body === undefined ? {} : { body }),
  requestedAt: '2026-01-01T00:00:00.000Z',
  durationMs: 3,
  status: 201,
  id: 'h1',
});

const settings = (cdrUrl: string, username = 'alice', password = 'pw'): ConnectionSettings => ({
  cdrUrl,
  authType: 'basic',
  username,
  password,
});

const STORED = {
  Accept: 'application/json',
  authorization: 'Basic <redacted>',
  Prefer: 'return=minimal',
};
const ALICE = `Basic ${btoa('alice:pw')}`;

describe('replay of a history entry', () => {
  it.each([
    [
      'the active server',
      'http://127.0.0.1:8080/',
      'http://127.0.0.1:8080/mostrand/rest/openehr/v1/ehr',
      ALICE,
    ],
    [
      'another server',
      'http://127.0.0.1:8080',
      'http://127.0.0.2:8080/mostrand/rest/openehr/v1/ehr',
      null,
    ],
    [
      'a longer port of the same host',
      'http://127.0.0.1:80',
      'http://127.0.0.1:8080/mostrand/x',
      null,
    ],
    ['no active server', '', 'http://127.0.0.1:8080/mostrand/x', null],
  ])('towards %s sends %s', (_case, cdrUrl, url, expected) => {
    const request = prepareReplay(entry(url, STORED, '{"a":1}'), settings(cdrUrl));
    const withAuth = (value: string) =>
      expected === null
        ? { Accept: 'application/json', Prefer: 'return=minimal' }
        : {
            Accept: 'application/json',
            Prefer: 'return=minimal',
            Authorization: value,
          };
    expect(request).toEqual({
      method: 'POST',
      url,
      headers: withAuth(expected ?? ''),
      redactedHeaders: withAuth('Basic <redacted>'),
      body: '{"a":1}',
    });
  });

  it('sends no credential for a connection without a user name, and no body for an entry without one', () => {
    const request = prepareReplay(
      entry('http://h/x', { AUTHORIZATION: 'Basic <redacted>' }),
      settings('http://h', ''),
    );
    expect(request).toEqual({
      method: 'POST',
      url: 'http://h/x',
      headers: {},
      redactedHeaders: {},
    });
  });

  it('fails on unencodable credentials only when they would be sent', () => {
    const bad = settings('http://h', 'ali\u0100ce');
    expect(() => prepareReplay(entry('http://other/x', {}), bad)).not.toThrow();
    expect(() => prepareReplay(entry('http://h/x', {}), bad)).toThrow(/U\+00FF/);
  });

  it.each([
    ['http://h:1/a/b?x=1&y=2', '/a/b?x=1&y=2'],
    ['https://h/a', '/a'],
    ['not a url', 'not a url'],
  ])('displayPath(%s) is %s', (url, shown) => {
    expect(displayPath(url)).toBe(shown);
  });

  it('belongsToServer needs a slash right after the address', () => {
    expect(belongsToServer('http://h:80/x', 'http://h:80//')).toBe(true);
    expect(belongsToServer('http://h:80?x', 'http://h:80')).toBe(false);
  });
});
