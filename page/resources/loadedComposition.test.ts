import { describe, expect, it } from 'vitest';
import { loadedVersionUid } from './loadedComposition';

const VERSION = '8849182c-82ad-4088-a07f-48ead4180515::cdr.example.org::3';

describe('loadedVersionUid', () => {
  it.each([
    [
      'a composition',
      JSON.stringify({ uid: { _type: 'OBJECT_VERSION_ID', value: VERSION } }),
      VERSION,
    ],
    ['an empty uid', '{"uid":{"value":""}}', null],
    ['a uid that is no text', '{"uid":{"value":3}}', null],
    ['a uid given as a text', `{"uid":"${VERSION}"}`, null],
    ['no uid', '{"name":{"value":"x"}}', null],
    ['XML', '<composition><uid><value>x</value></uid></composition>', null],
    ['a JSON null', 'null', null],
    ['an array', '[]', null],
  ])('%s', (_case, response, expected) => {
    expect(loadedVersionUid(response)).toBe(expected);
  });

  it('reads the value handed in instead of the text', () => {
    expect(loadedVersionUid('{}', { uid: { value: VERSION } })).toBe(VERSION);
  });
});
