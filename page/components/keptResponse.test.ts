import { describe, expect, it } from 'vitest';
import { keptResponseLine, keptResponseTarget } from './keptResponse';

describe('keptResponseLine', () => {
  it.each([
    [64 * 1024 * 1024 + 1, '65 MB'],
    [100_000_000, '96 MB'],
    [2 * 1024 * 1024 * 1024, '2048 MB'],
  ])('names %i bytes as the host does: %s', (bytes, size) => {
    expect(keptResponseLine(bytes)).toBe(
      `The response is too large to show here (${size}, more than the 64 MB this program shows). ` +
        'Save it to a file to read it.',
    );
  });
});

describe('keptResponseTarget', () => {
  it.each([
    ['application/json', undefined, 'response.json', 'JSON', 'json'],
    [
      'application/openehr.wt.flat.schema+json; charset=UTF-8',
      undefined,
      'response.json',
      'JSON',
      'json',
    ],
    ['application/xml', undefined, 'response.xml', 'XML', 'xml'],
    ['text/XML', undefined, 'response.xml', 'XML', 'xml'],
    ['text/plain', undefined, 'response.txt', 'Text', 'txt'],
    ['', undefined, 'response.txt', 'Text', 'txt'],
    ['application/json', 'composition.xml', 'composition.xml', 'XML', 'xml'],
    ['application/xml', 'result-set.CSV', 'result-set.CSV', 'CSV', 'csv'],
    ['application/json', 'export', 'export', 'JSON', 'json'],
  ])('%j with the view name %j proposes %s', (type, viewName, fileName, filterName, extension) => {
    expect(keptResponseTarget(type, viewName)).toEqual({
      fileName,
      filterName,
      extensions: [extension],
    });
  });
});
