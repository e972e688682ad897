import { Download } from 'lucide-react';
import { Button } from '../components/Button';
import { ControlWithError } from '../views/ControlWithError';
import type { LoadCurrent } from './useLoadCurrentComposition';

/** "Load current" with its own busy label and, under it, its own error line. */
export function LoadCurrentButton({ current }: { current: LoadCurrent }) {
  const { runner } = current;
  return (
    <ControlWithError message={current.errorLine} note={runner.historyLine}>
      <Button
        variant="secondary"
        disabled={runner.loading || !current.ready}
        onClick={current.load}
      >
        <Download className="size-4" />
        {runner.loading ? 'Loading...' : 'Load current'}
      </Button>
    </ControlWithError>
  );
}
