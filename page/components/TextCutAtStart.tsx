// A line of text that, too long for its box, is cut at its start: what tells one URL from another
// (the resource and its id) stands at its end.

export interface TextCutAtStartProps {
  text: string;
  className?: string;
}

/**
 * The right-to-left box puts the ellipsis at the start and lets the text run out on that side;
 * the text inside it stays left to right, so its slashes and query keep their places. A text that
 * fits stands at the left, as any other. Digits and signs split the text into runs of their own
 * bidi levels; the engine cuts back every run that reaches into the ellipsis's place and draws
 * the "…" before the first character it keeps, whatever that character is. Only the text's last
 * run (the line's logical start) is clipped instead, where the box holds one of its characters
 * or none.
 */
export function TextCutAtStart({ text, className = '' }: TextCutAtStartProps) {
  return (
    <span className={`min-w-0 truncate text-left [direction:rtl] ${className}`}>
      <bdi dir="ltr">{text}</bdi>
    </span>
  );
}
