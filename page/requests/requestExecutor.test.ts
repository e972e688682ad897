import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../test/fakeHost';
import { HINT_CONNECTION_REFUSED, HINT_GENERAL } from './failureHints';
import { HISTORY_KEY, readHistory, writeHistory, type HistoryEntry } from './historyStore';
import { limitLocalStorage, QUOTA_MESSAGE } from '../test/quotaStorage';
import { shownResponseText } from '../components/responseText';
import { performRequest, readResponseBody, type PreparedRequest } from './requestExecutor';

let host: FakeHost;
beforeEach(() => {
  localStorage.clear();
  host = installFakeHost();
});
afterEach(() => {
  host.uninstall();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const request = (extra: Partial<PreparedRequest> = {}): PreparedRequest => ({
  method: 'GET',
  url: 'http://127.0.0.1:8080/mostrand/rest/openehr/v1/ehr/1',
  headers: { Accept: 'application/json', Authorization: 'Basic YTpi' },
  redactedHeaders: { Accept: 'application/json', Authorization: 'Basic <redacted>' },
  ...extra,
});

const reply = (status: number, body: string) => () => ({ status, headers: {}, body });

describe('readResponseBody', () => {
  it.each([
    ['compact JSON', '{"a":[1]}', '{"a":[1]}', 'json'],
    ['a bare JSON number', '42', '42', 'json'],
    ['XML after white space', '  \n<a><b>x</b></a>', '<a>\n  <b>x</b>\n</a>', 'xml'],
    ['an empty body', '', '', 'text'],
    ['plain text', 'not json <b>', 'not json <b>', 'text'],
    ['damaged JSON', '{"a":', '{"a":', 'text'],
  ])('%s', (_label, body, response, language) => {
    const { response: read, responseLanguage } = readResponseBody(body);
    expect({ response: read, responseLanguage }).toEqual({ response, responseLanguage: language });
  });

  // JSON stays exactly as sent, whatever its numbers, escapes and lines; its value is the text's
  // own reading, and it is shown as that value indented.
  it.each([
    ['records', '[{"a":1.5e-7,"b":"8f1e0000-1"},{"c":[true,null]}]'],
    ['negative zero and a number beyond the double range', '{"a":-0,"b":[1e400, 1.0]}'],
    ['a number of many digits', `[${'9'.repeat(320)}]`],
    ['escapes, text beyond ASCII and a line separator', '{"\\u00e9": "\\u00e9 é \u2028 \\n \\/"}'],
    ['white space of its own', '  {\r\n\t"a" :\t[ 1 ,2 ]\r\n}  '],
  ])('keeps %s as sent, with its value', (_name, body) => {
    const read = readResponseBody(body);
    expect(read.responseLanguage).toBe('json');
    expect(read.response).toBe(body);
    expect(read.responseValue).toEqual(JSON.parse(body));
    expect(shownResponseText(read.response, read.responseLanguage, read.responseValue)).toBe(
      JSON.stringify(JSON.parse(body), null, 2),
    );
  });

  it.each(['', 'plain', '<a/>'])('gives no value for the non-JSON body %j', (body) => {
    expect(readResponseBody(body)).not.toHaveProperty('responseValue');
  });
});

describe('performRequest', () => {
  it('reads a 404 JSON reply: status line, body and value, history entry without hint', async () => {
    host.on('api_request', reply(404, '{"error":"no ehr"}'));
    const outcome = await performRequest(request());
    expect(outcome).toMatchObject({
      status: 404,
      response: '{"error":"no ehr"}',
      responseValue: { error: 'no ehr' },
      responseLanguage: 'json',
      error: 'Request failed with status 404',
    });
    expect(outcome.diagnostics).not.toHaveProperty('hint');
    const [entry] = readHistory();
    expect(entry).toMatchObject({ status: 404, headers: request().redactedHeaders });
    expect(entry).not.toHaveProperty('errorMessage');
  });

  it.each([
    [200, { 'content-type': 'application/json' }, 'application/json', null],
    [500, {}, '', 'Request failed with status 500'],
  ])(
    'hands a %i reply with a kept body on without a body, and records its status',
    async (status, headers, contentType, error) => {
      const keptBody = { id: '0123456789abcdef0123456789abcdef', bytes: 104_857_600 };
      host.on('api_request', () => ({ status, headers, body: '', keptBody }));
      const outcome = await performRequest(request());
      expect(outcome).toEqual({
        status,
        response: null,
        responseLanguage: 'text',
        keptBody: { ...keptBody, contentType },
        error,
        diagnostics: expect.objectContaining({ method: 'GET', url: request().url }),
        historyId: readHistory()[0]?.id,
      });
      expect(readHistory()[0]).toMatchObject({ status, url: request().url });
      expect(host.sent.map((m) => m.cmd)).toEqual(['api_request']);
    },
  );

  it('reads a body the host held apart as it reads one inside the reply, and records the same', async () => {
    const body = '[{"ehr_id":"é"},' + '{"n":1},'.repeat(20_000) + '{"n":2}]';
    const outcomes = [];
    for (const held of [false, true]) {
      host.on('api_request', () =>
        held
          ? { status: 200, headers: {}, body: '', heldBody: host.holdBody(body) }
          : { status: 200, headers: {}, body },
      );
      outcomes.push(await performRequest(request()));
    }
    const [inline, fetched] = outcomes;
    expect(fetched).toMatchObject({ status: 200, response: body, responseLanguage: 'json' });
    expect(fetched?.responseValue).toEqual(inline?.responseValue);
    const [second, first] = readHistory();
    const { id: _a, requestedAt: _b, durationMs: _c, ...kept } = first!;
    const { id: _d, requestedAt: _e, durationMs: _f, ...keptAgain } = second!;
    expect(keptAgain).toEqual(kept);
  });

  it.each([
    [204, '', null],
    [200, 'ok', null],
    [299, 'ok', null],
    [199, 'x', 'Request failed with status 199'],
    [300, 'x', 'Request failed with status 300'],
    [500, 'x', 'Request failed with status 500'],
  ])('status %i gives the error line %j', async (status, body, error) => {
    host.on('api_request', reply(status, body));
    expect((await performRequest(request())).error).toBe(error);
  });

  it('turns a failure without a reply into the error line, a hint and a history entry with status null', async () => {
    const text =
      'Request to http://127.0.0.1:1/ failed: tcp connect error: Connection refused (os error 111)';
    host.on('api_request', () => {
      throw text;
    });
    const outcome = await performRequest(request({ body: '{"x":1}' }));
    expect(outcome).toMatchObject({
      status: null,
      response: null,
      responseLanguage: 'text',
      error: text,
    });
    expect(outcome.diagnostics).toMatchObject({
      errorMessage: text,
      hint: HINT_CONNECTION_REFUSED,
      body: '{"x":1}',
    });
    expect(readHistory()[0]).toMatchObject({
      status: null,
      errorMessage: text,
      hint: HINT_CONNECTION_REFUSED,
    });
  });

  it('takes the message of an error object from the bridge', async () => {
    host.uninstall();
    const outcome = await performRequest(request());
    expect(outcome.error).toBe('The host command channel is not available');
    expect(outcome.diagnostics?.hint).toBe(HINT_GENERAL);
  });

  it('sends the real headers and the body, and records only masked ones', async () => {
    host.on('api_request', reply(201, ''));
    await performRequest(request({ method: 'POST', body: '<x/>', redactedHeaders: undefined }));
    expect(host.sent[0]?.args.request).toEqual({
      method: 'POST',
      url: request().url,
      headers: request().headers,
      body: '<x/>',
    });
    expect(localStorage.getItem(HISTORY_KEY)).not.toContain('YTpi');
    expect(readHistory()[0]?.headers.Authorization).toBe('Basic <redacted>');
  });

  it('stamps the moment before sending and rounds the duration to whole milliseconds', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-12-16T10:00:00.000Z'));
    const clock = vi
      .spyOn(performance, 'now')
      .mockReturnValueOnce(1000)
      .mockReturnValueOnce(1012.5);
    host.on('api_request', () => {
      vi.setSystemTime(new Date('2026-12-16T10:00:05.000Z'));
      return { status: 200, headers: {}, body: '' };
    });
    const { diagnostics } = await performRequest(request());
    expect(diagnostics).toMatchObject({ requestedAt: '2026-12-16T10:00:00.000Z', durationMs: 13 });
    expect(clock).toHaveBeenCalledTimes(2);
  });

  it('still shows the response when the history cannot be stored', async () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    host.on('api_request', reply(200, '[]'));
    await expect(performRequest(request())).resolves.toMatchObject({
      status: 200,
      response: '[]',
      error: null,
      historyError: 'Could not record the request in the history: full',
    });
  });

  // Three earlier entries of 2 000 bytes in a storage with room for the new one and one of them.
  const fullHistory = () => {
    writeHistory(
      ['a', 'b', 'c'].map(
        (id) =>
          ({
            method: 'POST',
            url: `http://127.0.0.1:8080/${id}`,
            headers: {},
            body: 'x'.repeat(2000),
            requestedAt: '2026-12-16T10:00:00.000Z',
            durationMs: 1,
            status: 201,
            id,
          }) as HistoryEntry,
      ),
    );
    limitLocalStorage(localStorage.getItem(HISTORY_KEY)!.length - 2500);
  };
  const REMOVED_TWO = 'The history was full: its 2 oldest entries were removed to make room.';

  it.each<[string, () => unknown, Record<string, unknown>]>([
    ['a reply', reply(200, '[]'), { status: 200, response: '[]', error: null }],
    [
      'a reply with a failing status',
      reply(404, ''),
      { status: 404, error: 'Request failed with status 404' },
    ],
    [
      'a failure without a reply',
      () => {
        throw 'Request to x failed: boom';
      },
      { status: null, error: 'Request to x failed: boom' },
    ],
  ])(
    'records %s when the oldest entries give way, saying so apart from its error',
    async (_case, answer, shown) => {
      fullHistory();
      host.on('api_request', answer);
      const outcome = await performRequest(request());
      expect(outcome).toMatchObject({ ...shown, historyNote: REMOVED_TWO });
      expect(outcome.historyError).toBeUndefined();
      expect(readHistory().map((e) => e.id)).toEqual([outcome.historyId, 'a']);
    },
  );

  it('says why an entry too large for the storage even alone is not recorded, keeping the list', async () => {
    fullHistory();
    host.on('api_request', reply(200, '[]'));
    const outcome = await performRequest(request({ method: 'PUT', body: 'y'.repeat(9000) }));
    expect(outcome).toMatchObject({
      status: 200,
      error: null,
      historyError: `Could not record the request in the history: ${QUOTA_MESSAGE}`,
    });
    expect(outcome.historyNote).toBeUndefined();
    expect(readHistory().map((e) => e.id)).toEqual(['a', 'b', 'c']);
  });
});
