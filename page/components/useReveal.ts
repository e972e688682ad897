// Brings an element into its scroll box after an action puts it there (a new editor, a finished
// save), and only as far as needed: one that shows whole stays where it is, one taller than the
// box shows from its top.
import { useCallback, useEffect, useRef, useState } from 'react';

export interface Reveal<T extends HTMLElement> {
  ref: React.RefObject<T | null>;
  /** Scrolls the element into view once the change that is under way has been drawn. */
  reveal: () => void;
}

export function useReveal<T extends HTMLElement>(): Reveal<T> {
  const ref = useRef<T>(null);
  const [asked, setAsked] = useState(0);
  useEffect(() => {
    // Not every engine the tests run in scrolls; the element is then simply left where it is.
    if (asked > 0) ref.current?.scrollIntoView?.({ block: 'nearest' });
  }, [asked]);
  const reveal = useCallback(() => setAsked((n) => n + 1), []);
  return { ref, reveal };
}
