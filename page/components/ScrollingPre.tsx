// Preformatted text in a box of bounded height that scrolls by itself, a named keyboard stop while
// it holds more than it shows.
import { useRef } from 'react';
import { SCROLL_STOP_RING, useScrollStop } from './useScrollStop';

export interface ScrollingPreProps {
  /** What the text is ("Request body"): the box's name. */
  label: string;
  /** The box's size and look; it must bound the height and let the box scroll. */
  className: string;
  /** The text, or `html` (already escaped and highlighted). */
  text?: string;
  html?: string;
  testId?: string;
}

export function ScrollingPre({ label, className, text, html, testId }: ScrollingPreProps) {
  const box = useRef<HTMLPreElement>(null);
  const scrollStop = useScrollStop(box, label, html ?? text);
  return (
    <pre
      ref={box}
      data-testid={testId}
      {...scrollStop}
      className={`${className} ${SCROLL_STOP_RING}`}
      {...(html === undefined ? { children: text } : { dangerouslySetInnerHTML: { __html: html } })}
    />
  );
}
