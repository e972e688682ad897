import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../test/fakeHost';
import { limitLocalStorage, QUOTA_MESSAGE } from '../test/quotaStorage';
import { CONNECTIONS_KEY } from './connectionStore';
import { readHistory, writeHistory, type HistoryEntry } from './historyStore';
import { OPENEHR_BASE_PATH } from './requestBuilder';
import { useRequestExecutor } from './useRequestExecutor';
import { NO_CDR_URL_MESSAGE, useRequestRunner } from './useRequestRunner';

let host: FakeHost;
beforeEach(() => {
  localStorage.clear();
  host = installFakeHost();
});
afterEach(() => {
  host.uninstall();
  vi.restoreAllMocks();
});

function storeActive(connection: Record<string, string>) {
  localStorage.setItem(
    CONNECTIONS_KEY,
    JSON.stringify({
      connections: [{ id: 'c', name: 'n', authType: 'basic', ...connection }],
      activeId: 'c',
    }),
  );
}

/** A host whose api_request replies wait until the test releases them, by URL. */
function deferredReplies() {
  const pending = new Map<string, (body: string) => void>();
  host.on(
    'api_request',
    (args) =>
      new Promise((resolve) => {
        const { url } = args.request as { url: string };
        pending.set(url, (body) => resolve({ status: 200, headers: {}, body }));
      }),
  );
  return (url: string, body: string) => pending.get(url)?.(body);
}

describe('useRequestExecutor', () => {
  it.each([
    ['the older answer arrives last', ['b', 'a']],
    ['the older answer arrives first', ['a', 'b']],
  ])('shows the newer call when %s, and records both', async (_case, order) => {
    const release = deferredReplies();
    const { result } = renderHook(() => useRequestExecutor());
    const calls: Promise<string | null>[] = [];
    act(() => {
      for (const name of ['a', 'b'])
        calls.push(
          result.current.execute({ method: 'GET', url: `http://127.0.0.1/${name}`, headers: {} }),
        );
    });
    await waitFor(() => expect(host.sent).toHaveLength(2));
    const [firstToEnd, lastToEnd] = order as [string, string];
    await act(async () => {
      release(`http://127.0.0.1/${firstToEnd}`, `"${firstToEnd}"`);
      await calls[firstToEnd === 'a' ? 0 : 1];
    });
    // The newer call is still in flight when the older ends: nothing of the older one shows.
    if (firstToEnd === 'a') expect(result.current).toMatchObject({ loading: true, response: null });
    await act(async () => {
      release(`http://127.0.0.1/${lastToEnd}`, `"${lastToEnd}"`);
      await Promise.all(calls);
    });
    expect(result.current).toMatchObject({ loading: false, response: '"b"', status: 200 });
    expect(result.current.diagnostics?.url).toBe('http://127.0.0.1/b');
    expect(
      readHistory()
        .map((e) => e.url)
        .sort(),
    ).toEqual(['http://127.0.0.1/a', 'http://127.0.0.1/b']);
    // Each call answers the id of its own entry, whichever ended first.
    const idOf = (url: string) => readHistory().find((e) => e.url === url)?.id;
    expect(await Promise.all(calls)).toEqual([
      idOf('http://127.0.0.1/a'),
      idOf('http://127.0.0.1/b'),
    ]);
  });

  it('still records a request whose view has gone', async () => {
    const release = deferredReplies();
    const { result, unmount } = renderHook(() => useRequestExecutor());
    let pending!: Promise<string | null>;
    act(() => {
      pending = result.current.execute({ method: 'GET', url: 'http://127.0.0.1/a', headers: {} });
    });
    await waitFor(() => expect(host.sent).toHaveLength(1));
    unmount();
    release('http://127.0.0.1/a', '{}');
    await pending;
    expect(readHistory()).toHaveLength(1);
  });
});

describe('useRequestRunner', () => {
  it('refuses without a CDR URL, sends nothing and keeps the earlier outcome', async () => {
    storeActive({ cdrUrl: 'http://127.0.0.1:8080', username: '' });
    host.on('api_request', () => ({ status: 200, headers: {}, body: '{"ok":true}' }));
    const { result } = renderHook(() => useRequestRunner());
    await act(async () => {
      expect(await result.current.run({ method: 'GET', path: '/ehr' })).toBe(true);
    });
    const earlier = result.current.diagnostics;
    localStorage.clear();
    await act(async () => {
      expect(await result.current.run({ method: 'GET', path: '/ehr' })).toBe(false);
    });
    expect(result.current).toMatchObject({
      formError: NO_CDR_URL_MESSAGE,
      errorLine: NO_CDR_URL_MESSAGE,
      status: 200,
    });
    expect(result.current.diagnostics).toBe(earlier);
    expect(host.sent).toHaveLength(1);
    expect(readHistory()).toEqual([]);

    storeActive({ cdrUrl: 'http://127.0.0.1:8080', username: '' });
    await act(async () => {
      await result.current.run({ method: 'GET', path: '/ehr' });
    });
    expect(result.current.formError).toBeNull();
  });

  it('builds the request from the active connection and records it masked', async () => {
    storeActive({ cdrUrl: 'http://127.0.0.1:8080/', username: 'alice', password: 'pw' });
    host.on('api_request', () => ({ status: 404, headers: {}, body: '' }));
    const { result } = renderHook(() => useRequestRunner());
    await act(async () => {
      await result.current.run({
        method: 'PUT',
        path: '/ehr/a%2Fb',
        query: { v: 1 },
        headers: { Prefer: 'x' },
        body: '{}',
      });
    });
    expect(host.sent[0]?.args.request).toEqual({
      method: 'PUT',
      url: `http://127.0.0.1:8080${OPENEHR_BASE_PATH}/ehr/a%2Fb?v=1`,
      headers: {
        Accept: 'application/json',
        Prefer: 'x',
        Authorization: `Basic ${btoa('alice:pw')}`,
      },
      body: '{}',
    });
    expect(result.current.errorLine).toBe('Request failed with status 404');
    expect(readHistory()[0]?.headers.Authorization).toBe('Basic <redacted>');
  });

  it('puts credentials it cannot encode into the error line, sending nothing', async () => {
    storeActive({ cdrUrl: 'http://127.0.0.1:8080', username: 'alice', password: 'пароль' });
    const { result } = renderHook(() => useRequestRunner());
    let ran: boolean | undefined;
    await act(async () => {
      ran = await result.current.run({ method: 'GET', path: '/ehr' });
    });
    expect(ran).toBe(false);
    expect(result.current.formError).toMatch(/password .*U\+00FF/);
    expect(result.current.loading).toBe(false);
    expect(host.sent).toEqual([]);
    expect(readHistory()).toEqual([]);
  });

  const ANSWERS: [
    string,
    { status: number; headers: object; body: string } | string,
    string | null,
  ][] = [
    ['a reply', { status: 200, headers: {}, body: '[1]' }, null],
    [
      'a reply with a failing status',
      { status: 404, headers: {}, body: '' },
      'Request failed with status 404',
    ],
    ['a failure without a reply', 'Request to x failed: boom', 'Request to x failed: boom'],
  ];
  const answerWith = (answer: (typeof ANSWERS)[number][1]) =>
    host.on('api_request', () => {
      if (typeof answer === 'string') throw answer;
      return answer;
    });
  const runOnce = async () => {
    const { result } = renderHook(() => useRequestRunner());
    await act(async () => {
      await result.current.run({ method: 'GET', path: '/ehr' });
    });
    return result;
  };

  // The storage holds a record of the connection's and a filler; the history's entry has no room.
  it.each(ANSWERS)(
    'says apart from the error line when the history refuses %s',
    async (_case, answer, own) => {
      storeActive({ cdrUrl: 'http://127.0.0.1:8080', username: '' });
      answerWith(answer);
      limitLocalStorage(10_000).leaveRoom(0);
      const result = await runOnce();
      expect(result.current.errorLine).toBe(own);
      expect(result.current.historyLine).toEqual({
        text: `Could not record the request in the history: ${QUOTA_MESSAGE}`,
        recorded: false,
      });
      if (typeof answer !== 'string') expect(result.current.response).toBe(answer.body);
      expect(readHistory()).toEqual([]);
    },
  );

  // The oldest of two earlier entries of 650 bytes must give way to the new one.
  it.each(ANSWERS)(
    'records %s in a full history, its error line its own and a note of the entry given up',
    async (_case, answer, own) => {
      storeActive({ cdrUrl: 'http://127.0.0.1:8080', username: '' });
      answerWith(answer);
      writeHistory(
        ['a', 'b'].map(
          (id) =>
            ({
              method: 'GET',
              url: `http://127.0.0.1:8080/${id}`,
              headers: {},
              body: 'x'.repeat(500),
              requestedAt: '2026-12-16T10:00:00.000Z',
              durationMs: 1,
              status: 200,
              id,
            }) as HistoryEntry,
        ),
      );
      limitLocalStorage(10_000).leaveRoom(200);
      const result = await runOnce();
      expect(result.current.errorLine).toBe(own);
      if (typeof answer !== 'string') expect(result.current.status).toBe(answer.status);
      expect(result.current.historyLine).toEqual({
        text: 'The history was full: its oldest entry was removed to make room.',
        recorded: true,
      });
      expect(readHistory().map((e) => e.id)).toEqual([result.current.historyId, 'a']);
    },
  );

  it('says nothing of the history when it took the request', async () => {
    storeActive({ cdrUrl: 'http://127.0.0.1:8080', username: '' });
    answerWith({ status: 200, headers: {}, body: '[1]' });
    const result = await runOnce();
    expect(result.current).toMatchObject({ errorLine: null, historyLine: null, status: 200 });
  });

  it('lets the view set and clear its own message', () => {
    const { result } = renderHook(() => useRequestRunner());
    act(() => result.current.setFormError('EHR id is required'));
    expect(result.current.errorLine).toBe('EHR id is required');
    act(() => result.current.setFormError(null));
    expect(result.current.errorLine).toBeNull();
  });
});
