// Generated data for the viewer benchmarks.

/** A pretty-printed JSON text of exactly `lines` lines. */
export function makeJsonLines(lines: number): string {
  const out: string[] = ['['];
  // Each record takes 8 lines; the loop is bounded by the line count.
  for (let n = 0; out.length + 8 < lines; n += 1) {
    out.push(
      '  {',
      `    "uid": "8f1e${n.toString(16).padStart(8, '0')}::local::1",`,
      `    "name": "Blood pressure ${n}",`,
      '    "flags": [',
      `      ${n % 2 === 0}, null`,
      '    ],',
      `    "ratio": ${(n % 1000) / 7}`,
      '  },',
    );
  }
  while (out.length < lines - 1) out.push('  0,');
  out.push('  0', ']');
  return out
    .slice(0, lines - 1)
    .concat(']')
    .join('\n');
}

export const TABLE_COLUMNS = [
  'ehr_id',
  'uid',
  'name',
  'template_id',
  'version',
  'time_committed',
  'systolic',
  'comment',
];

export function makeRows(count: number): unknown[][] {
  return Array.from({ length: count }, (_, n) => [
    `ehr-${n.toString(16).padStart(8, '0')}`,
    `8f1e${n.toString(16)}::local::${(n % 7) + 1}`,
    n % 3 === 0 ? 'Vital signs' : `Blood pressure ${n}`,
    'openEHR-EHR-COMPOSITION.encounter.v1',
    `${(n % 5) + 1}.${n % 11}`,
    '2024-05-01T10:20:30.123+02:00',
    100 + (n % 60),
    n % 5 === 0 ? null : `note ${n}`,
  ]);
}
