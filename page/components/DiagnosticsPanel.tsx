import { ChevronRight } from 'lucide-react';
import { useRef, type ReactNode } from 'react';
import { DiagnosticsBody } from './DiagnosticsBody';
import { TextCutAtStart } from './TextCutAtStart';
import { SCROLL_STOP_RING, useScrollStop } from './useScrollStop';
import type { RequestDiagnostics } from './types';

function Row({
  label,
  children,
  className,
}: {
  label: string;
  children: ReactNode;
  className?: string;
}) {
  return (
    <div className="flex">
      <span className="w-24 shrink-0 font-medium">{label}</span>
      <span className={`ml-2 min-w-0 font-mono break-all ${className ?? ''}`}>{children}</span>
    </div>
  );
}

const RULE = 'mt-3 border-t border-gray-200 pt-3 dark:border-gray-700';

/** A block that folds where its place is short: closed, it is one line, opened by a click. */
export interface DiagnosticsFold {
  open: boolean;
  onToggle: () => void;
}

export interface DiagnosticsPanelProps {
  diagnostics: RequestDiagnostics;
  /** Size and overflow where the block shares its place, e.g. a bounded height that scrolls. */
  className?: string;
  /** Folds the block to its heading with the method and the URL. */
  fold?: DiagnosticsFold;
}

const HEADING = 'font-semibold text-gray-700 dark:text-gray-300';
const TITLE = 'Request Diagnostics';

function FoldHeading({
  fold,
  method,
  url,
}: {
  fold: DiagnosticsFold;
  method: string;
  url: string;
}) {
  return (
    <h3 className={HEADING}>
      <button
        type="button"
        aria-expanded={fold.open}
        onClick={fold.onToggle}
        className="flex w-full min-w-0 cursor-pointer items-center gap-1.5 text-left"
      >
        <ChevronRight
          className={`size-3.5 shrink-0 transition-transform ${fold.open ? 'rotate-90' : ''}`}
          aria-hidden="true"
        />
        <span className="shrink-0">{TITLE}</span>
        {!fold.open && (
          <span
            title={url}
            className="ml-2 flex min-w-0 gap-[1ch] font-mono font-normal text-gray-600 dark:text-gray-400"
          >
            <span className="shrink-0">{method}</span> <TextCutAtStart text={url} />
          </span>
        )}
      </button>
    </h3>
  );
}

export function DiagnosticsPanel({ diagnostics, className = '', fold }: DiagnosticsPanelProps) {
  const { method, url } = diagnostics;
  const folded = fold !== undefined && !fold.open;
  // Where its place bounds the block's height, the block scrolls by itself.
  const box = useRef<HTMLElement>(null);
  const scrollStop = useScrollStop(box, TITLE, folded ? null : diagnostics);
  return (
    <section
      ref={box}
      data-testid="request-diagnostics"
      {...scrollStop}
      className={`rounded-lg border border-gray-200 bg-gray-50 text-xs dark:border-gray-800 dark:bg-gray-900 ${folded ? 'mt-3 px-4 py-1.5' : 'mt-4 p-4'} ${SCROLL_STOP_RING} ${className}`}
    >
      {fold ? (
        <FoldHeading fold={fold} method={method} url={url} />
      ) : (
        <h3 className={HEADING}>{TITLE}</h3>
      )}
      {!folded && <DiagnosticsContent diagnostics={diagnostics} />}
    </section>
  );
}

function DiagnosticsContent({ diagnostics }: { diagnostics: RequestDiagnostics }) {
  const { method, url, headers, body, requestedAt, durationMs, errorMessage, hint } = diagnostics;
  const headerText = Object.entries(headers)
    .map(([name, value]) => `${name}: ${value}`)
    .join(', ');
  return (
    <>
      <div className="mt-2 flex flex-col gap-1 text-gray-600 dark:text-gray-400">
        <Row label="Method">{method}</Row>
        <Row label="URL">{url}</Row>
        <Row label="Headers">{headerText}</Row>
        <Row label="Requested At">{requestedAt}</Row>
        <Row label="Duration">{Number.isFinite(durationMs) ? `${durationMs} ms` : ''}</Row>
        {errorMessage ? (
          <Row label="Error" className="text-red-600 dark:text-red-400">
            {errorMessage}
          </Row>
        ) : null}
      </div>
      {body ? (
        <div className={RULE}>
          <div className="font-medium">Body</div>
          <DiagnosticsBody body={body} />
        </div>
      ) : null}
      {hint ? (
        <p className={`${RULE} break-words whitespace-pre-wrap text-gray-500`}>{hint}</p>
      ) : null}
    </>
  );
}
