import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeHost, type FakeHost } from '../test/fakeHost';
import type { ConnectionSettings } from './connections';
import {
  ADMIN_BASE_PATH,
  OPENEHR_BASE_PATH,
  basicAuthHeader,
  buildRequest,
  sendApiRequest,
  CredentialEncodingError,
  UnreadablePasswordError,
} from './requestBuilder';

const settings = (extra: Partial<ConnectionSettings> = {}): ConnectionSettings => ({
  cdrUrl: 'http://127.0.0.1:8080',
  authType: 'basic',
  username: 'alice',
  password: 'secret',
  ...extra,
});

const latin1Base64 = (text: string) => Buffer.from(text, 'latin1').toString('base64');

describe('buildRequest URL', () => {
  it.each([
    [
      'two trailing slashes',
      'http://127.0.0.1:8080/cdr//',
      {},
      `http://127.0.0.1:8080/cdr${OPENEHR_BASE_PATH}/ehr`,
    ],
    [
      'no trailing slash',
      'http://127.0.0.1:8080',
      {},
      `http://127.0.0.1:8080${OPENEHR_BASE_PATH}/ehr`,
    ],
    [
      'admin',
      'http://127.0.0.1:8080/',
      { admin: true },
      `http://127.0.0.1:8080${ADMIN_BASE_PATH}/ehr`,
    ],
    [
      'empty query member kept, absent ones left out',
      'http://h',
      { query: { a: undefined, b: '', c: null } },
      `http://h${OPENEHR_BASE_PATH}/ehr?b=`,
    ],
    [
      'all query members absent',
      'http://h',
      { query: { a: undefined } },
      `http://h${OPENEHR_BASE_PATH}/ehr`,
    ],
    [
      'form-encoded values',
      'http://h',
      { query: { q: 'a b&é*~', n: 3 } },
      `http://h${OPENEHR_BASE_PATH}/ehr?q=a+b%26%C3%A9*%7E&n=3`,
    ],
  ])('%s', (_label, cdrUrl, options, url) => {
    expect(buildRequest(settings({ cdrUrl }), { path: '/ehr', ...options }).url).toBe(url);
  });
});

describe('buildRequest headers', () => {
  it('orders Accept, the caller headers, then Authorization, and masks the credential in the copy', () => {
    const built = buildRequest(settings(), {
      path: '/ehr',
      headers: { 'Content-Type': 'application/xml', Prefer: 'return=representation' },
    });
    expect(Object.entries(built.headers)).toEqual([
      ['Accept', 'application/json'],
      ['Content-Type', 'application/xml'],
      ['Prefer', 'return=representation'],
      ['Authorization', `Basic ${latin1Base64('alice:secret')}`],
    ]);
    expect(Object.entries(built.redactedHeaders)).toEqual([
      ['Accept', 'application/json'],
      ['Content-Type', 'application/xml'],
      ['Prefer', 'return=representation'],
      ['Authorization', 'Basic <redacted>'],
    ]);
  });

  it('lets a caller Accept override in first place, and replaces a caller Authorization in place', () => {
    const built = buildRequest(settings(), {
      path: '/x',
      accept: 'application/xml',
      headers: { Authorization: 'Bearer t', Accept: 'text/plain', 'If-Match': 'v1' },
    });
    expect(Object.keys(built.headers)).toEqual(['Accept', 'Authorization', 'If-Match']);
    expect(built.headers.Accept).toBe('text/plain');
    expect(built.redactedHeaders.Authorization).toBe('Basic <redacted>');
  });

  it('masks credential headers of the caller too, whatever their case', () => {
    const built = buildRequest(settings({ username: '' }), {
      path: '/x',
      headers: { cookie: 's=1', 'PROXY-AUTHORIZATION': 'Basic abc', Prefer: 'x' },
    });
    expect(built.headers.cookie).toBe('s=1');
    expect(built.redactedHeaders).toEqual({
      Accept: 'application/json',
      cookie: '<redacted>',
      'PROXY-AUTHORIZATION': 'Basic <redacted>',
      Prefer: 'x',
    });
  });
});

describe('basicAuthHeader', () => {
  it.each([
    ['user and password', settings(), `Basic ${latin1Base64('alice:secret')}`],
    [
      'empty password keeps the colon',
      settings({ password: '' }),
      `Basic ${latin1Base64('alice:')}`,
    ],
    ['é is one byte', settings({ password: 'café' }), `Basic ${latin1Base64('alice:café')}`],
    ['ÿ (U+00FF) is allowed', settings({ username: 'ÿ' }), `Basic ${latin1Base64('ÿ:secret')}`],
    ['empty user name', settings({ username: '' }), null],
    ['another auth type', settings({ authType: 'Basic' }), null],
  ])('%s', (_label, input, expected) => {
    expect(basicAuthHeader(input)).toBe(expected);
  });

  it('encodes é as the byte E9, not its UTF-8 bytes', () => {
    const value = basicAuthHeader(settings({ username: 'a', password: 'é' })) ?? '';
    expect(atob(value.slice('Basic '.length))).toBe('a:\u00e9');
    expect(value).toBe('Basic YTrp');
  });

  it.each([
    ['user name', settings({ username: 'zoë€' }), /user name/],
    ['password', settings({ password: 'π' }), /password/],
    ['password with an astral character', settings({ password: '😀' }), /password/],
  ])('refuses a %s beyond U+00FF with a clear message', (_label, input, field) => {
    expect(() => basicAuthHeader(input)).toThrow(CredentialEncodingError);
    expect(() => buildRequest(input, { path: '/ehr' })).toThrow(field);
  });

  it('refuses to send without a stored password the host could not open, naming its reason', () => {
    const reason = 'Failed to unprotect secret: the Secret Service did not answer within 2000 ms';
    const input = settings({ password: '', passwordError: reason });
    expect(() => basicAuthHeader(input)).toThrow(UnreadablePasswordError);
    expect(() => buildRequest(input, { path: '/ehr' })).toThrow(
      `could not be opened: ${reason}. Enter it again in Settings.`,
    );
    // A password typed again, or a connection that sends none, goes as before.
    expect(basicAuthHeader({ ...input, password: 'typed' })).toBe(
      `Basic ${latin1Base64('alice:typed')}`,
    );
    expect(basicAuthHeader({ ...input, username: '' })).toBeNull();
  });
});

describe('sendApiRequest', () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost();
  });
  afterEach(() => host.uninstall());

  it('sends an empty header map and no body member when none are given', async () => {
    host.on('api_request', () => ({ status: 200, headers: {}, body: 'ok' }));
    await expect(sendApiRequest({ method: 'GET', url: 'http://127.0.0.1/x' })).resolves.toEqual({
      status: 200,
      headers: {},
      body: 'ok',
    });
    expect(host.sent).toEqual([
      {
        cmd: 'api_request',
        args: { request: { method: 'GET', url: 'http://127.0.0.1/x', headers: {} } },
      },
    ]);
  });

  it('sends headers and body as given and passes the host failure text on unchanged', async () => {
    host.on('api_request', () => {
      throw 'Request to http://127.0.0.1/x failed: connection refused';
    });
    const sent = sendApiRequest({
      method: 'POST',
      url: 'http://127.0.0.1/x',
      headers: { A: '1' },
      body: '',
    });
    await expect(sent).rejects.toBe('Request to http://127.0.0.1/x failed: connection refused');
    expect(host.sent[0]?.args).toEqual({
      request: { method: 'POST', url: 'http://127.0.0.1/x', headers: { A: '1' }, body: '' },
    });
  });
});

describe('sendApiRequest with a body the host held apart', () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost();
  });
  afterEach(() => host.uninstall());

  const bytes = (...parts: (string | number[])[]) =>
    new Uint8Array(parts.flatMap((p) => (typeof p === 'string' ? [...Buffer.from(p)] : p)));

  // The texts the host makes of the same bytes when they travel inside the reply.
  it.each([
    ['JSON with a byte-order mark', bytes([0xef, 0xbb, 0xbf], '{"a":1}'), '\ufeff{"a":1}'],
    ['a Latin-1 byte', bytes('caf', [0xe9]), 'caf\ufffd'],
    ['a sequence cut short at the end', bytes('a', [0xe2, 0x82]), 'a\ufffd'],
    ['a surrogate and an overlong form', bytes([0xed, 0xa0, 0x80, 0xc0, 0xaf]), '\ufffd'.repeat(5)],
    ['NUL and escapes left as written', bytes('["\\u0000', [0], '\\n"]'), '["\\u0000\u0000\\n"]'],
    ['text beyond ASCII', bytes('{"é":"\u{1F600}"}'), '{"é":"\u{1F600}"}'],
  ])('reads %s exactly as the host reads a small body', async (_name, sent, text) => {
    const heldBody = host.holdBody(sent);
    host.on('api_request', () => ({
      status: 200,
      headers: { 'content-type': 'application/json' },
      body: '',
      heldBody,
      timings: { transferMs: 3.5 },
    }));
    await expect(sendApiRequest({ method: 'GET', url: 'http://127.0.0.1/x' })).resolves.toEqual({
      status: 200,
      headers: { 'content-type': 'application/json' },
      body: text,
    });
    expect(host.fetched).toEqual([`/reply-body/${heldBody.id}/0`]);
  });

  it('fails with a clear text when the body is no longer there', async () => {
    const heldBody = host.holdBody('{}');
    await fetch(`/reply-body/${heldBody.id}/0`); // spent: every byte serves once
    host.on('api_request', () => ({ status: 200, headers: {}, body: '', heldBody }));
    await expect(sendApiRequest({ method: 'GET', url: 'http://127.0.0.1/x' })).rejects.toBe(
      'The response was dropped before it could be shown; send the request again.',
    );
  });
});
