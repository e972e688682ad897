import { describe, expect, it } from 'vitest';
import { buildCsv, escapeCsvField } from './csv';

describe('escapeCsvField', () => {
  it.each([
    ['plain', 'plain'],
    [' padded ', ' padded '],
    ['tab\tand;semi', 'tab\tand;semi'],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['cr\rhere', '"cr\rhere"'],
    ['lf\nhere', '"lf\nhere"'],
    ['', ''],
  ])('%j becomes %j', (text, field) => {
    expect(escapeCsvField(text)).toBe(field);
  });
});

describe('buildCsv', () => {
  it.each([
    {
      labels: ['a', 'b'],
      rows: [
        [1, undefined],
        [undefined, 2],
      ],
      csv: 'a,b\r\n1,\r\n,2',
    },
    { labels: ['a'], rows: [], csv: 'a' },
    { labels: ['x,y', 'z'], rows: [[null, { k: [1, 2] }]], csv: '"x,y",z\r\n,"{""k"":[1,2]}"' },
    { labels: ['t'], rows: [['line1\nline2'], [true]], csv: 't\r\n"line1\nline2"\r\ntrue' },
    // A row that is not an array keeps its value in the first field.
    { labels: ['v'], rows: ['loose'], csv: 'v\r\nloose' },
  ])('writes $csv', ({ labels, rows, csv }) => {
    const text = buildCsv(labels, rows);
    expect(text).toBe(csv);
    expect(text.endsWith('\r\n')).toBe(false);
    expect(text.charCodeAt(0)).not.toBe(0xfeff);
  });
});
