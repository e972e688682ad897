// REST paths with every identifier percent-encoded, so a view cannot forget it.

/** apiPath`/ehr/${ehrId}/composition/${uid}`: each value encoded as a URI component. */
export function apiPath(
  strings: TemplateStringsArray,
  ...values: ReadonlyArray<string | number>
): string {
  return strings.reduce((path, part, i) => {
    const value = values[i - 1];
    return path + (value === undefined ? '' : encodeURIComponent(String(value))) + part;
  });
}
