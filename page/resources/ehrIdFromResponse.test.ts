import { describe, expect, it } from 'vitest';
import { ehrIdFromResponse } from './ehrIdFromResponse';

const OK = JSON.stringify({ ehr_id: { value: 'abc' } }, null, 2);

describe('ehrIdFromResponse', () => {
  it.each([
    ['a JSON lookup', OK, 200, 'abc'],
    ['any 2xx status', OK, 299, 'abc'],
    ['a failed status', OK, 404, null],
    ['a 3xx status', OK, 300, null],
    ['a status below 200', OK, 199, null],
    ['no status', OK, null, null],
    ['no response', null, 200, null],
    ['an empty response', '', 200, null],
    ['XML', '<ehr><ehr_id><value>abc</value></ehr_id></ehr>', 200, null],
    ['a value that is no text', '{"ehr_id":{"value":42}}', 200, null],
    ['a missing ehr_id', '{"system_id":{"value":"x"}}', 200, null],
    ['a JSON null', 'null', 200, null],
    ['a text ehr_id', '{"ehr_id":"abc"}', 200, null],
  ])('%s', (_case, response, status, expected) => {
    expect(ehrIdFromResponse(response, status)).toBe(expected);
  });

  it('reads the id from the value handed in, and looks at the text first', () => {
    const value = { ehr_id: { value: 'from value' } };
    expect(ehrIdFromResponse(OK, 200, value)).toBe('from value');
    expect(ehrIdFromResponse(OK, 404, value)).toBeNull();
    expect(ehrIdFromResponse('{"system_id":{}}', 200, value)).toBeNull();
  });
});
