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

const pad = (n: number) => String(n).padStart(2, '0');

/**
 * The value for a version-time field showing the given instant in local time, to the second;
 * the empty text for anything that is no valid time.
 */
export function toLocalDateTimeInput(time: string): string {
  const instant = new Date(time);
  if (time.trim() === '' || Number.isNaN(instant.getTime())) return '';
  return (
    `${String(instant.getFullYear()).padStart(4, '0')}-${pad(instant.getMonth() + 1)}-${pad(instant.getDate())}` +
    `T${pad(instant.getHours())}:${pad(instant.getMinutes())}:${pad(instant.getSeconds())}`
  );
}
