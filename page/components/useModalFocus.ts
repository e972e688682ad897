// The keyboard of a modal box: while it shows, its first control has the focus, Tab and Shift+Tab
// go round its own controls only, and Escape asks to close it; once it goes, the focus is back on
// what had it before (the button that opened it).
import { createFocusTrap } from 'focus-trap';
import { useEffect, useEffectEvent, type RefObject } from 'react';

/** `box` holds the whole modal, its backdrop too, so that a click there still reaches the caller. */
export function useModalFocus(
  box: RefObject<HTMLElement | null>,
  shown: boolean,
  onEscape: () => void,
): void {
  const escape = useEffectEvent(onEscape);
  useEffect(() => {
    const element = box.current;
    if (!shown || !element) return undefined;
    const trap = createFocusTrap(element, {
      // The caller closes the box; the trap ends with it, below, and gives the focus back then.
      escapeDeactivates: () => {
        escape();
        return false;
      },
    });
    trap.activate();
    return () => {
      trap.deactivate();
    };
  }, [box, shown]);
}
