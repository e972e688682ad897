// Stands for a body too large to show: says so and saves it to a file the user picks.
import { useState } from 'react';
import { Check, Save } from 'lucide-react';
import { failureMessage, saveKeptBodyAs } from './bridge';
import { Button } from './Button';
import { ErrorLine } from './ErrorLine';
import { keptResponseLine, keptResponseTarget } from './keptResponse';
import type { KeptResponse } from './types';
import { useTimedFlag } from './useTimedFlag';

const NOTICE_MS = 2500;

export interface KeptResponseNoticeProps {
  kept: KeptResponse;
  downloadFileName?: string;
}

export function KeptResponseNotice({ kept, downloadFileName }: KeptResponseNoticeProps) {
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [saved, markSaved] = useTimedFlag(NOTICE_MS);

  const save = () => {
    const target = keptResponseTarget(kept.contentType, downloadFileName);
    setError(null);
    setSaving(true);
    saveKeptBodyAs({
      id: kept.id,
      defaultFileName: target.fileName,
      filterName: target.filterName,
      extensions: target.extensions,
    })
      .then(
        (done) => {
          if (done) markSaved();
        },
        (failure: unknown) => setError(failureMessage(failure)),
      )
      .finally(() => setSaving(false));
  };

  return (
    <div
      data-testid="kept-response"
      className="mt-4 flex min-h-0 flex-1 flex-col items-center justify-center gap-3 rounded-lg bg-gray-50 p-6 text-center dark:bg-gray-900"
    >
      <p className="max-w-xl text-sm text-gray-700 dark:text-gray-300">
        {keptResponseLine(kept.bytes)}
      </p>
      <Button variant="secondary" size="sm" disabled={saving} onClick={save}>
        {saved ? <Check size={14} className="text-green-600" /> : <Save size={14} />}
        {saved ? 'Saved' : 'Save response…'}
      </Button>
      <ErrorLine message={error} />
    </div>
  );
}
