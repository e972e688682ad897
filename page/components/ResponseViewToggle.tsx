import { SegmentedToggle, type SegmentedOption } from './SegmentedToggle';

export type ResponseViewMode = 'table' | 'json' | 'aql';

export interface ResponseViewToggleProps {
  view: ResponseViewMode;
  onChange: (mode: ResponseViewMode) => void;
  hasAql: boolean;
}

const MODES: readonly SegmentedOption<ResponseViewMode>[] = [
  { value: 'table', label: 'Table' },
  { value: 'json', label: 'JSON' },
];
const MODES_WITH_AQL = [...MODES, { value: 'aql', label: 'AQL' } as const];

export function ResponseViewToggle({ view, onChange, hasAql }: ResponseViewToggleProps) {
  return (
    <SegmentedToggle options={hasAql ? MODES_WITH_AQL : MODES} value={view} onChange={onChange} />
  );
}
