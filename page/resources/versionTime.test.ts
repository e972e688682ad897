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
    ['no fraction', '2024-05-01T08:00:00.000Z', '2024-05-01T10:00:00'],
    ['no fraction digits at all', '2024-05-01T08:00:00Z', '2024-05-01T10:00:00'],
    ['milliseconds', '2024-01-05T08:00:00.987Z', '2024-01-05T10:00:00.987'],
    ['a tenth of a second', '2024-01-05T08:00:00.1Z', '2024-01-05T10:00:00.100'],
    ['an offset and a fraction', '2024-05-01T10:00:00.123+02:00', '2024-05-01T10:00:00.123'],
    ['an offset of another zone', '2024-12-31T23:59:59+01:00', '2025-01-01T00:59:59'],
    ['microseconds, rounded up', '2024-05-01T10:00:00.1231+02:00', '2024-05-01T10:00:00.124'],
    ['a fraction of zeros', '2024-05-01T08:00:00.000000Z', '2024-05-01T10:00:00'],
    ['zeros before a finer digit', '2024-05-01T08:00:00.0001Z', '2024-05-01T10:00:00.001'],
    ['the last microsecond of a second', '2024-05-01T08:00:59.9999Z', '2024-05-01T10:01:00'],
    ['a fraction across midnight', '2024-12-31T21:59:59.9991Z', '2025-01-01T00:00:00'],
    ['an empty text', '', ''],
    ['no time', 'yesterday', ''],
  ])('shows %s: %j as %j', (_case, time, field) => {
    expect(toLocalDateTimeInput(time)).toBe(field);
  });

  it.each([
    ['2024-03-01T10:30:00.123Z', '2024-03-01T10:30:00.123Z'],
    ['2024-03-01T10:30:00Z', '2024-03-01T10:30:00.000Z'],
    ['2024-03-01T10:30:00.1234567Z', '2024-03-01T10:30:00.124Z'],
  ])('sends %s back through the field as %s, never before it', (time, sent) => {
    expect(toVersionAtTime(toLocalDateTimeInput(time))).toBe(sent);
  });
});
