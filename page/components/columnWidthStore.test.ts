import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { limitLocalStorage, QUOTA_MESSAGE } from '../test/quotaStorage';
import {
  COLUMN_WIDTHS_KEY,
  MAX_STORED_LABEL_LENGTH,
  MAX_STORED_WIDTHS_LENGTH,
  readColumnWidths,
  repairColumnWidths,
  writeColumnWidths,
} from './columnWidthStore';

const storedText = () => localStorage.getItem(COLUMN_WIDTHS_KEY) ?? '';
const stored = () => JSON.parse(storedText()) as Record<string, number>;
/** A label of the given length, told apart from the others of a test by its first letters. */
const label = (name: string, length: number) => name + 'c'.repeat(length - name.length);

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

// The widths this module keeps for the session outlive a test, so every test names its own labels.
describe('column widths a server cannot use to fill the storage', () => {
  it('keeps the width of a label too long to store for the session only', () => {
    const long = label('huge', 5_241_500);
    writeColumnWidths(
      new Map([
        ['ehr_id', 90],
        [long, 400],
      ]),
    );
    expect(storedText()).toBe('{"ehr_id":90}');
    const read = readColumnWidths();
    expect(read.get(long)).toBe(400);
    expect(read.get('ehr_id')).toBe(90);
  });

  it('stores a label of the longest stored length', () => {
    const longest = label('edge', MAX_STORED_LABEL_LENGTH);
    writeColumnWidths(
      new Map([
        [longest, 120],
        [longest + 'x', 130],
      ]),
    );
    expect(stored()).toEqual({ [longest]: 120 });
  });

  it('keeps the stored map within its bound across many replies, keeping what was stored first', () => {
    const first = label('first', 900);
    writeColumnWidths(new Map([[first, 100]]));
    // One table after another, each resizing labels a server made long, until far past the bound.
    const tables = Math.ceil((3 * MAX_STORED_WIDTHS_LENGTH) / (10 * 900));
    for (let table = 0; table < tables; table++) {
      const widths = readColumnWidths();
      for (let n = 0; n < 10; n++) widths.set(label(`t${table}-${n}-`, 900), 100 + n);
      writeColumnWidths(widths);
    }
    expect(storedText().length).toBeLessThanOrEqual(MAX_STORED_WIDTHS_LENGTH);
    expect(storedText().length).toBeGreaterThan(MAX_STORED_WIDTHS_LENGTH - 1000);
    expect(stored()[first]).toBe(100);
    // Those left out still hold for this session.
    expect(readColumnWidths().get(label(`t${tables - 1}-9-`, 900))).toBe(109);

    // A stored label's width still changes.
    writeColumnWidths(new Map([...readColumnWidths(), [first, 300]]));
    expect(stored()[first]).toBe(300);
  });

  it.each([
    ['one huge label', () => ({ ehr_id: 80, [label('old', 4_000_000)]: 500 })],
    [
      'many long labels',
      () =>
        Object.fromEntries([
          ['ehr_id', 80],
          ...Array.from({ length: 300 }, (_, n) => [label(`many${n}-`, 900), n]),
        ]),
    ],
  ])('repairs a stored map past its bounds at start: %s', (_case, map) => {
    const before = map();
    localStorage.setItem(COLUMN_WIDTHS_KEY, JSON.stringify(before));
    repairColumnWidths();
    expect(storedText().length).toBeLessThanOrEqual(MAX_STORED_WIDTHS_LENGTH);
    expect(stored().ehr_id).toBe(80);
    const read = readColumnWidths();
    const lost = Object.entries(before).filter(([name, width]) => read.get(name) !== width);
    expect(lost.map(([name]) => name.slice(0, 10))).toEqual([]);
  });

  it.each([
    ['a map within its bounds', '{"kept":150}'],
    ['a damaged map', '{oops'],
  ])('leaves %s alone at start', (_case, text) => {
    localStorage.setItem(COLUMN_WIDTHS_KEY, text);
    repairColumnWidths();
    expect(storedText()).toBe(text);
  });

  it('lets a refused write reach the caller, keeping the widths for the session', () => {
    writeColumnWidths(new Map([['before', 100]]));
    limitLocalStorage(0);
    expect(() =>
      writeColumnWidths(
        new Map([
          ['before', 100],
          ['refused', 200],
        ]),
      ),
    ).toThrow(QUOTA_MESSAGE);
    expect(stored()).toEqual({ before: 100 });
    expect(readColumnWidths().get('refused')).toBe(200);
  });
});
