import { afterAll, beforeAll } from 'vitest';

/** Two hours ahead of UTC all year (the POSIX sign is inverted): no daylight saving to mind. */
export const AHEAD_OF_UTC = 'Etc/GMT-2';

/** Runs the file's tests in `zone`, and gives the process its own zone back afterwards. */
export function pinTimeZone(zone: string = AHEAD_OF_UTC): void {
  let saved: string | undefined;
  beforeAll(() => {
    saved = process.env.TZ;
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  });
}
