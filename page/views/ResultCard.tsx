import type { ReactNode } from 'react';

export interface ResultCardProps {
  /** The head line's left end: a heading or a field label; without it and actions, no head line. */
  title?: ReactNode;
  /** The head line's right end, e.g. small buttons. */
  actions?: ReactNode;
  children?: ReactNode;
  /** Further classes of the card, e.g. less room inside it in a narrow view. */
  className?: string;
}

const CARD =
  'flex min-h-0 flex-1 flex-col gap-3 rounded-xl border border-gray-200 bg-white p-6 shadow-sm ' +
  'dark:border-gray-800 dark:bg-gray-950';

/** A card filling the result area under a head line, like the response panel's. */
export function ResultCard({ title, actions, children, className }: ResultCardProps) {
  return (
    <section className={className ? `${CARD} ${className}` : CARD}>
      {(title || actions) && (
        // In a narrow column the buttons move under the title rather than cutting it short.
        <div className="flex flex-wrap items-center justify-between gap-3">
          <h2 className="min-w-0 text-sm font-semibold text-gray-900 dark:text-gray-100">
            {title}
          </h2>
          {actions && <div className="flex shrink-0 gap-2">{actions}</div>}
        </div>
      )}
      {children}
    </section>
  );
}
