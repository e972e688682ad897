// Version times: the form's local date-time text and the UTC instant the server is asked for.

/**
 * The `version_at_time` query value for a version-time field: the field's local date and time
 * as a UTC ISO-8601 instant with milliseconds and "Z"; undefined (no query member) when the
 * field is empty or holds no readable time.
 */
export function toVersionAtTime(localDateTime: string): string | undefined {
  if (localDateTime === '') return undefined;
  // A date-time without an offset is read in the local zone, as the field shows it.
  const instant = new Date(localDateTime);
  return Number.isNaN(instant.getTime()) ? undefined : instant.toISOString();
}

const pad = (n: number, width = 2) => String(n).padStart(width, '0');

// A fraction of a second in the time text: its digits, and the text around it.
const FRACTION = /^(.*T\d{2}:\d{2}:\d{2})[.,](\d+)(.*)$/;

/** The instant of a time text and its milliseconds, any finer fraction rounded up; null if none. */
function instantRoundedUp(time: string): { instant: Date; ms: number } | null {
  const parts = FRACTION.exec(time.trim());
  const whole = new Date(parts ? `${parts[1]}${parts[3]}` : time);
  if (time.trim() === '' || Number.isNaN(whole.getTime())) return null;
  const digits = parts?.[2] ?? '';
  const finer = /[1-9]/.test(digits.slice(3)) ? 1 : 0;
  const ms = Number(digits.slice(0, 3).padEnd(3, '0')) + finer;
  // Whole seconds are read first: a parser may cut digits after the third instead of rounding.
  const instant = new Date(whole.getTime() + ms);
  return { instant, ms: instant.getMilliseconds() };
}

/**
 * The value for a version-time field showing the given instant in local time: to the second,
 * or to the millisecond when the time has a fraction. A fraction finer than a millisecond is
 * rounded up, so the field never names a moment before the given one (a commit time handed on
 * must find its own version, not the one before). The empty text for anything that is no time.
 */
export function toLocalDateTimeInput(time: string): string {
  const read = instantRoundedUp(time);
  if (!read) return '';
  const { instant, ms } = read;
  return (
    `${pad(instant.getFullYear(), 4)}-${pad(instant.getMonth() + 1)}-${pad(instant.getDate())}` +
    `T${pad(instant.getHours())}:${pad(instant.getMinutes())}:${pad(instant.getSeconds())}` +
    (ms === 0 ? '' : `.${pad(ms, 3)}`)
  );
}
