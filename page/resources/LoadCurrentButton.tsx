import { Download } from 'lucide-react';
import { Button } from '../components/Button';
import { ErrorLine } from '../components/ErrorLine';
import type { LoadCurrent } from './useLoadCurrentComposition';

/** "Load current" with its own busy label and, under it, its own error line. */
export function LoadCurrentButton({ current }: { current: LoadCurrent }) {
  const { runner } = current;
  return (
    <div className="flex flex-col gap-2">
      <Button
        variant="secondary"
        disabled={runner.loading || !current.ready}
        onClick={current.load}
      >
        <Download className="size-4" />
        {runner.loading ? 'Loading...' : 'Load current'}
      </Button>
      <ErrorLine message={current.errorLine} />
    </div>
  );
}
