import type { Ref } from 'react';

export interface ErrorLineProps {
  message?: string | null;
  className?: string;
  ref?: Ref<HTMLParagraphElement>;
}

/** One line of red text, or nothing at all (taking no space) when there is no message. */
export function ErrorLine({ message, className, ref }: ErrorLineProps) {
  if (!message) return null;
  // A failure text repeats the URL, one word without break points: it wraps inside the card.
  const classes = 'text-sm wrap-anywhere text-red-600 dark:text-red-400';
  return (
    <p ref={ref} className={className ? `${classes} ${className}` : classes}>
      {message}
    </p>
  );
}
