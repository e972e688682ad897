// The JSON formatting and highlighting workload, shared by the Node and the web view runs.
import { formatJson } from '../../page/components/formatters';
import { highlightCode } from '../../page/components/highlight';

export interface HighlightFigures {
  inputMB: number;
  formattedMB: number;
  htmlMB: number;
  formatMs: number;
  highlightMs: number;
  totalMs: number;
}

/** A compact JSON text of about `targetBytes` characters, shaped like a composition listing. */
export function makeJsonText(targetBytes: number): string {
  const rows: string[] = [];
  let size = 2;
  // Bounded by the target size; each row adds a few hundred characters.
  for (let n = 0; size < targetBytes; n += 1) {
    const row = JSON.stringify({
      uid: `8f1e${n.toString(16).padStart(8, '0')}-1c2d-4e5f-9a0b::local.ehrbase.org::${(n % 7) + 1}`,
      name: { value: n % 3 === 0 ? 'Vital signs <encounter> & "notes"' : `Blood pressure ${n}` },
      archetype_node_id: 'openEHR-EHR-OBSERVATION.blood_pressure.v2',
      time_committed: '2024-05-01T10:20:30.123+02:00',
      systolic: { magnitude: 100 + (n % 60), units: 'mm[Hg]' },
      ratio: (n % 1000) / 7,
      exponent: 1.5e-7 * (n % 13),
      flags: [true, false, null, n % 2 === 0],
      comment: n % 5 === 0 ? 'Patient reported \u00e9 \\ "dizziness"\n' : '',
    });
    rows.push(row);
    size += row.length + 1;
  }
  return `[${rows.join(',')}]`;
}

export function timeFormatAndHighlight(
  text: string,
  now: () => number = () => performance.now(),
): HighlightFigures {
  const start = now();
  const formatted = formatJson(text);
  formatted.charCodeAt(formatted.length >> 1);
  const formattedAt = now();
  const html = highlightCode(formatted, 'json');
  // Reading one character makes the engine join the pieces, as the viewer's use would.
  html.charCodeAt(html.length >> 1);
  const end = now();
  const mb = (n: number) => Math.round((n / 1e6) * 10) / 10;
  return {
    inputMB: mb(text.length),
    formattedMB: mb(formatted.length),
    htmlMB: mb(html.length),
    formatMs: Math.round(formattedAt - start),
    highlightMs: Math.round(end - formattedAt),
    totalMs: Math.round(end - start),
  };
}
