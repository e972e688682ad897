// Line ends as a text area keeps them. A text area turns "\r\n" and a lone "\r" into "\n" the
// moment it is given a text; an editor's other layers count lines at "\n" alone, so a text
// handed to an editor is brought to the same line ends first.

/** The text with "\r\n" and every lone "\r" made "\n", as a text area's value reads it. */
export function toTextAreaLineEnds(text: string): string {
  return text.includes('\r') ? text.replace(/\r\n?/g, '\n') : text;
}
