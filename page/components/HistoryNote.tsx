import type { Ref } from 'react';
import type { HistoryLine } from './types';

export interface HistoryNoteProps {
  line?: HistoryLine | null;
  className?: string;
  ref?: Ref<HTMLParagraphElement>;
}

/**
 * What the history says of a request, as a note apart from the request's error line: grey when
 * the request is recorded (older entries gave way), amber when it is not; nothing otherwise.
 */
export function HistoryNote({ line, className, ref }: HistoryNoteProps) {
  if (!line) return null;
  const tone = line.recorded
    ? 'text-gray-600 dark:text-gray-400'
    : 'text-amber-700 dark:text-amber-400';
  const classes = `text-sm wrap-anywhere ${tone}`;
  return (
    <p ref={ref} role="status" className={className ? `${classes} ${className}` : classes}>
      {line.text}
    </p>
  );
}
