import { useLayoutEffect, useState, type RefObject } from 'react';

export interface ViewportSize {
  width: number;
  height: number;
}

const NO_SIZE: ViewportSize = { width: 0, height: 0 };

/** The inner size of a scroll box: read at mount, then followed through a resize observer. */
export function useViewportSize(ref: RefObject<HTMLElement | null>): ViewportSize {
  const [size, setSize] = useState(NO_SIZE);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return undefined;
    // The same size keeps the same object, so an unchanged box renders nothing anew.
    const follow = (width: number, height: number) =>
      setSize((old) => (old.width === width && old.height === height ? old : { width, height }));
    follow(element.clientWidth, element.clientHeight);
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver((entries) => {
      const last = entries[entries.length - 1];
      if (last) follow(last.contentRect.width, last.contentRect.height);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return size;
}
