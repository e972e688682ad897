// The shapes of reply the page must survive, built to a size.

/** Arrays nested `depth` deep around one string, as a server can send them. */
export function deepArrays(depth: number): string {
  return `${'['.repeat(depth)}"end"${']'.repeat(depth)}`;
}

/** One JSON string value of `bytes` characters: a reply that is one long line. */
export function oneLongLine(bytes: number): string {
  return `["${'x'.repeat(Math.max(0, bytes - 4))}"]`;
}

/** A screen of ordinary JSON: what a line of any length should cost to draw. */
export function oneScreen(): string {
  return JSON.stringify(
    Array.from({ length: 40 }, (_, n) => ({ id: n, text: 'x'.repeat(60) })),
    null,
    2,
  );
}

/** An openEHR-like composition of about `bytes` characters once indented: entries nested in sections. */
export function composition(bytes: number): unknown {
  const element = (n: number) => ({
    _type: 'ELEMENT',
    archetype_node_id: `at${String(n).padStart(4, '0')}`,
    name: { _type: 'DV_TEXT', value: `Element ${n}` },
    value: {
      _type: 'DV_QUANTITY',
      magnitude: n * 1.5,
      units: 'mm[Hg]',
      precision: 1,
    },
  });
  const entry = (n: number) => ({
    _type: 'OBSERVATION',
    name: { _type: 'DV_TEXT', value: `Observation ${n}` },
    archetype_node_id: 'openEHR-EHR-OBSERVATION.blood_pressure.v2',
    language: { terminology_id: { value: 'ISO_639-1' }, code_string: 'en' },
    data: {
      _type: 'HISTORY',
      origin: { value: '2024-01-01T10:00:00Z' },
      events: [
        {
          _type: 'POINT_EVENT',
          time: { value: '2024-01-01T10:00:00Z' },
          data: {
            _type: 'ITEM_TREE',
            items: [
              {
                _type: 'CLUSTER',
                name: { value: 'Cluster' },
                items: Array.from({ length: 4 }, (_, k) => element(n * 4 + k)),
              },
            ],
          },
        },
      ],
    },
  });
  const perEntry = JSON.stringify(entry(0), null, 2).length;
  const entries = Math.max(1, Math.round(bytes / perEntry));
  return {
    _type: 'COMPOSITION',
    name: { _type: 'DV_TEXT', value: 'Patient summary' },
    uid: { value: '8849182c-82ad-4088-a07f-48ead4180515::cdr::1' },
    content: [
      {
        _type: 'SECTION',
        name: { value: 'Vital signs' },
        items: Array.from({ length: entries }, (_, n) => entry(n)),
      },
    ],
  };
}
