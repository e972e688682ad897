import { Button } from '../components/Button';

export interface GetEhrStatusButtonProps {
  /** The id the last lookup resolved, or null while there is none. */
  ehrId: string | null;
  onGetEhrStatus: (ehrId: string) => void;
}

const DISABLED_TITLE = 'Run a successful lookup first to resolve an EHR Id';

export function GetEhrStatusButton({ ehrId, onGetEhrStatus }: GetEhrStatusButtonProps) {
  // The hint sits on a wrapper: a disabled button takes no pointer events of its own.
  return (
    <span className="block" title={ehrId === null ? DISABLED_TITLE : undefined}>
      <Button
        className="w-full"
        disabled={ehrId === null}
        onClick={() => {
          if (ehrId !== null) onGetEhrStatus(ehrId);
        }}
      >
        Get EHR_STATUS
      </Button>
    </span>
  );
}
