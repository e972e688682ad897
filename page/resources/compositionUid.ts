// Reading a composition's version uid: object id "::" system id "::" version number.

/** The part before the first "::", or the whole uid when it has none. */
export function uidObjectPart(uid: string): string {
  const end = uid.indexOf('::');
  return end < 0 ? uid : uid.slice(0, end);
}

/** The third "::" part as a number, or null when there is none or it is not a finite number. */
export function versionNumberFromUid(uid: string): number | null {
  const third = uid.split('::')[2];
  if (third === undefined) return null;
  const number = Number(third);
  return Number.isFinite(number) ? number : null;
}
