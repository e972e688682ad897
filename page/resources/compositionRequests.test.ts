import { describe, expect, it } from 'vitest';
import type { ConnectionSettings } from '../requests/connections';
import { buildRequest, OPENEHR_BASE_PATH } from '../requests/requestBuilder';
import type { RunOptions } from '../requests/useRequestRunner';
import { DOCUMENT_TAB } from '../views/documentKinds';
import { TEMPLATE_ID_REQUIRED_TEXT } from './compositionFormat';
import {
  checkCreateComposition,
  checkUpdateComposition,
  createCompositionRequest,
  EMPTY_CREATE_TEXT,
  EMPTY_UPDATE_TEXT,
  getCompositionAtTimeRequest,
  LOAD_NEEDS_IDS_TEXT,
  loadCurrentCompositionRequest,
  MISSING_PRECEDING_UID_TEXT,
  updateCompositionRequest,
} from './compositionRequests';
import { pinTimeZone } from '../test/timeZone';

const SETTINGS: ConnectionSettings = {
  cdrUrl: 'http://127.0.0.1:8080',
  authType: 'basic',
  username: '',
  password: '',
};
const API = `http://127.0.0.1:8080${OPENEHR_BASE_PATH}`;
const EHR = 'e 1';
const UID = 'c/1';
const VERSION = '8849182c-82ad-4088-a07f-48ead4180515::cdr.example.org::3';

/** What goes on the wire: URL, Accept and the other headers in their order. */
function wire(options: RunOptions) {
  const built = buildRequest(SETTINGS, options);
  return { url: built.url, headers: Object.entries(built.headers) };
}

pinTimeZone();

describe('getCompositionAtTimeRequest', () => {
  it.each([
    ['FLAT', '', 'application/json', '?format=FLAT'],
    ['STRUCTURED', '', 'application/json', '?format=STRUCTURED'],
    ['JSON', '', 'application/json', '?format=JSON'],
    ['XML', '', 'application/xml', '?format=XML'],
    [
      'FLAT',
      '2024-05-01T10:00:00',
      'application/json',
      '?version_at_time=2024-05-01T08%3A00%3A00.000Z&format=FLAT',
    ],
  ])('format %s at %j: Accept %s, query %s', (format, versionAtTime, accept, query) => {
    const options = getCompositionAtTimeRequest({
      ehrId: EHR,
      compositionUid: UID,
      versionAtTime,
      format,
    });
    expect(options.method).toBe('GET');
    expect(wire(options)).toEqual({
      url: `${API}/ehr/e%201/composition/c%2F1${query}`,
      headers: [['Accept', accept]],
    });
  });
});

describe('loadCurrentCompositionRequest', () => {
  it('asks for the latest version as JSON, without a query', () => {
    const options = loadCurrentCompositionRequest(EHR, UID);
    expect('formError' in options).toBe(false);
    expect(wire(options as RunOptions)).toEqual({
      url: `${API}/ehr/e%201/composition/c%2F1`,
      headers: [['Accept', 'application/json']],
    });
  });

  it.each([
    ['', UID],
    [EHR, '  '],
  ])('refuses EHR id %j with uid %j', (ehrId, uid) => {
    expect(loadCurrentCompositionRequest(ehrId, uid)).toEqual({ formError: LOAD_NEEDS_IDS_TEXT });
  });
});

describe('createCompositionRequest', () => {
  it.each([
    ['JSON', '', 'application/json', '?format=JSON'],
    ['XML', ' t.v1 ', 'application/xml', '?templateId=t.v1&format=XML'],
    ['FLAT', 'vital_signs.v1', 'application/json', '?templateId=vital_signs.v1&format=FLAT'],
    ['STRUCTURED', 'a b', 'application/json', '?templateId=a+b&format=STRUCTURED'],
  ])('format %s with template id %j', (format, templateId, type, query) => {
    const content = '  {"a": 1}\n';
    const options = createCompositionRequest({ ehrId: EHR, templateId, format }, content);
    expect([options.method, options.body]).toEqual(['POST', content]);
    expect(wire(options)).toEqual({
      url: `${API}/ehr/e%201/composition${query}`,
      headers: [
        ['Accept', type],
        ['Content-Type', type],
        ['Prefer', 'return=representation'],
      ],
    });
  });
});

describe('updateCompositionRequest', () => {
  it('names the preceding version trimmed in If-Match and sends the body as typed', () => {
    const content = '<composition/>\n';
    const options = updateCompositionRequest(
      {
        ehrId: EHR,
        compositionUid: UID,
        precedingVersionUid: ` ${VERSION} `,
        templateId: '',
        format: 'XML',
      },
      content,
    );
    expect([options.method, options.body]).toEqual(['PUT', content]);
    expect(wire(options)).toEqual({
      url: `${API}/ehr/e%201/composition/c%2F1?format=XML`,
      headers: [
        ['Accept', 'application/xml'],
        ['Content-Type', 'application/xml'],
        ['If-Match', VERSION],
        ['Prefer', 'return=representation'],
      ],
    });
  });
});

describe('composition checks', () => {
  const write = (format: string, templateId: string) => ({ ehrId: EHR, templateId, format });
  const refusal = (formError: string, toEditor: boolean) =>
    toEditor ? { formError, tab: DOCUMENT_TAB } : { formError };

  it.each([
    [
      'an empty editor before a missing template id',
      'FLAT',
      '',
      ' \n',
      refusal(EMPTY_CREATE_TEXT, true),
    ],
    [
      'a FLAT composition without template id',
      'FLAT',
      '  ',
      '{}',
      refusal(TEMPLATE_ID_REQUIRED_TEXT, false),
    ],
    [
      'a STRUCTURED composition without template id',
      'STRUCTURED',
      '',
      '{}',
      refusal(TEMPLATE_ID_REQUIRED_TEXT, false),
    ],
    ['a JSON composition without template id', 'JSON', '', '{}', null],
    ['an XML composition without template id', 'XML', '', '<c/>', null],
    ['a FLAT composition with a template id', 'FLAT', 't.v1', '{}', null],
  ])('create: %s', (_case, format, templateId, content, expected) => {
    expect(checkCreateComposition(write(format, templateId), content)).toEqual(expected);
  });

  const update = (precedingVersionUid: string, format: string, templateId: string) => ({
    ...write(format, templateId),
    compositionUid: UID,
    precedingVersionUid,
  });

  it.each([
    [
      'a missing preceding uid first, even with an empty editor',
      ' ',
      'FLAT',
      '',
      '',
      refusal(MISSING_PRECEDING_UID_TEXT, false),
    ],
    [
      'an empty editor before a missing template id',
      VERSION,
      'FLAT',
      '',
      '\t',
      refusal(EMPTY_UPDATE_TEXT, true),
    ],
    [
      'a FLAT composition without template id',
      VERSION,
      'FLAT',
      '',
      '{}',
      refusal(TEMPLATE_ID_REQUIRED_TEXT, false),
    ],
    ['a complete JSON update', VERSION, 'JSON', '', '{}', null],
  ])('update: %s', (_case, preceding, format, templateId, content, expected) => {
    expect(checkUpdateComposition(update(preceding, format, templateId), content)).toEqual(
      expected,
    );
  });
});
