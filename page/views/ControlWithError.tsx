// A control of a form that has its own error line under it (a second request's button). In the
// denser form (`FormLayout`'s `dense`) the control takes a place in the grid and its line the whole
// width under the control's row, so a long failure neither squeezes into the control's place nor
// pushes the fields of its row away.
import type { ReactNode } from 'react';
import { ErrorLine } from '../components/ErrorLine';

export interface ControlWithErrorProps {
  children: ReactNode;
  message?: string | null;
}

export function ControlWithError({ children, message }: ControlWithErrorProps) {
  return (
    <div data-control-with-error className="flex flex-col gap-2">
      {children}
      <ErrorLine message={message} className="col-span-full" />
    </div>
  );
}
