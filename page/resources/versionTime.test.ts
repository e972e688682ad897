import { describe, expect, it } from 'vitest';
import { toLocalDateTimeInput, toVersionAtTime } from './versionTime';
import { pinTimeZone } from '../test/timeZone';

pinTimeZone();

describe('toVersionAtTime', () => {
  it.each([
    ['2024-05-01T10:00:00', '2024-05-01T08:00:00.000Z'],
    // The field leaves the seconds out when they are zero.
    ['2024-05-01T10:00', '2024-05-01T08:00:00.000Z'],
    ['2024-01-01T01:30:15', '2023-12-31T23:30:15.000Z'],
  ])('reads %s as local time and sends %s', (local, sent) => {
    expect(toVersionAtTime(local)).toBe(sent);
  });

  it.each(['', 'not a time'])('leaves the query member out for %j', (local) => {
    expect(toVersionAtTime(local)).toBeUndefined();
  });
});

describe('toLocalDateTimeInput', () => {
  it.each([
    ['2024-05-01T08:00:00.000Z', '2024-05-01T10:00:00'],
    ['2024-01-05T08:00:00.987Z', '2024-01-05T10:00:00'],
    ['2024-12-31T23:59:59+01:00', '2025-01-01T00:59:59'],
    ['', ''],
    ['yesterday', ''],
  ])('shows %j as %j', (time, field) => {
    expect(toLocalDateTimeInput(time)).toBe(field);
  });

  it('gives back the same instant, to the second, through the field', () => {
    expect(toVersionAtTime(toLocalDateTimeInput('2024-03-01T10:30:00.123Z'))).toBe(
      '2024-03-01T10:30:00.000Z',
    );
  });
});
