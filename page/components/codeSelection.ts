// The text a selection covers in the code viewer. The web view reads a selection block by block
// and puts a line feed between blocks, but the viewer draws a long line as several rows: read so,
// a copy would gain a line feed at every row boundary inside a line.

/** A drawn row: its line goes on in the next row. */
const GOES_ON = 'data-goes-on';
/** The part of a row that holds the line's text (not its number, not its fold button). */
const CODE = '[data-line-code]';

/**
 * The selected text of the rows drawn in `viewer`, with one line feed where a line ends and none
 * where a row ends inside a line; a selection reaching outside the viewer is read as the web view
 * reads it. Only the drawn rows are read.
 */
export function codeSelectionText(selection: Selection, viewer: Element): string {
  const range = selection.rangeCount === 1 ? selection.getRangeAt(0) : null;
  if (!range || !viewer.contains(range.commonAncestorContainer)) return selection.toString();
  let text = '';
  let lineEnds = false;
  for (const row of viewer.querySelectorAll('[data-line-index]')) {
    if (!range.intersectsNode(row)) continue;
    const code = row.querySelector(CODE);
    if (!code) continue;
    const part = document.createRange();
    part.selectNodeContents(code);
    if (part.compareBoundaryPoints(Range.START_TO_START, range) < 0)
      part.setStart(range.startContainer, range.startOffset);
    if (part.compareBoundaryPoints(Range.END_TO_END, range) > 0)
      part.setEnd(range.endContainer, range.endOffset);
    if (lineEnds) text += '\n';
    text += part.collapsed ? '' : part.toString();
    lineEnds = !row.hasAttribute(GOES_ON);
  }
  return text;
}
