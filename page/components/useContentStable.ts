import { useState } from 'react';

/** Keeps handing out the first value as long as each new one is equal to it in content. */
export function useContentStable<T>(value: T, equal: (a: T, b: T) => boolean): T {
  const [kept, setKept] = useState({ value });
  if (kept.value === value || equal(kept.value, value)) return kept.value;
  setKept({ value });
  return value;
}

export function sameList(
  a: readonly string[] | undefined,
  b: readonly string[] | undefined,
): boolean {
  if (a === undefined || b === undefined) return a === b;
  return a.length === b.length && a.every((item, index) => item === b[index]);
}

/** Same members holding the same values (functions compared by identity). */
export function sameMembers<V>(
  a: Readonly<Record<string, V>> | undefined,
  b: Readonly<Record<string, V>> | undefined,
): boolean {
  if (a === undefined || b === undefined) return a === b;
  const keys = Object.keys(a);
  return (
    keys.length === Object.keys(b).length &&
    keys.every((key) => Object.hasOwn(b, key) && a[key] === b[key])
  );
}
