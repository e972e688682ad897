// A control of a form that has its own error line under it (a second request's button), and the
// history's note under that. In the denser form (`FormLayout`'s `dense`) the control takes a place
// in the grid and its lines the whole width under the control's row, so a long failure neither
// squeezes into the control's place nor pushes the fields of its row away.
import type { ReactNode } from 'react';
import { ErrorLine } from '../components/ErrorLine';
import { HistoryNote } from '../components/HistoryNote';
import type { HistoryLine } from '../components/types';

export interface ControlWithErrorProps {
  children: ReactNode;
  message?: string | null;
  /** What the history says of the control's request, under its error line. */
  note?: HistoryLine | null;
}

export function ControlWithError({ children, message, note }: ControlWithErrorProps) {
  return (
    <div data-control-with-error className="flex flex-col gap-2">
      {children}
      <ErrorLine message={message} className="col-span-full" />
      <HistoryNote line={note} className="col-span-full" />
    </div>
  );
}
