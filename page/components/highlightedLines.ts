// Cuts highlighted markup into lines, keeping each line's markup balanced: a token that spans
// a line feed is closed at the end of one line and opened again on the next.

interface OpenTag {
  tag: string;
  name: string;
}

// Updates the stack of open elements with the tags of one line. Escaped text never holds "<".
function trackTags(line: string, open: OpenTag[]): void {
  for (let at = line.indexOf('<'); at !== -1; at = line.indexOf('<', at + 1)) {
    const end = line.indexOf('>', at);
    if (end === -1) return;
    const tag = line.slice(at, end + 1);
    const closing = tag[1] === '/';
    const name = /^<\/?([A-Za-z][A-Za-z0-9-]*)/.exec(tag)?.[1];
    if (name === undefined) continue;
    if (closing) {
      for (let i = open.length - 1; i >= 0; i -= 1) {
        if (open[i]?.name === name) {
          open.splice(i, 1);
          break;
        }
      }
    } else if (!tag.endsWith('/>')) {
      open.push({ tag, name });
    }
    at = end;
  }
}

function countOf(text: string, part: string): number {
  let count = 0;
  for (let at = text.indexOf(part); at !== -1; at = text.indexOf(part, at + part.length))
    count += 1;
  return count;
}

// Most lines close every element they open; starting from no open element, equal numbers of
// start and end tags leave none open, so the tags need not be read one by one.
function balancedLine(line: string): boolean {
  if (!line.includes('<')) return true;
  if (line.includes('/>')) return false;
  return countOf(line, '<') === 2 * countOf(line, '</');
}

export function splitHighlightedLines(html: string): string[] {
  const pieces = html.split('\n');
  const lines = new Array<string>(pieces.length);
  const open: OpenTag[] = [];
  pieces.forEach((piece, index) => {
    const reopened = open.length > 0 ? open.map((entry) => entry.tag).join('') : '';
    if (!(open.length === 0 && balancedLine(piece))) trackTags(piece, open);
    let closed = '';
    for (let i = open.length - 1; i >= 0; i -= 1) closed += `</${open[i]?.name}>`;
    lines[index] = index === pieces.length - 1 ? reopened + piece : reopened + piece + closed;
  });
  return lines;
}

/** Drops the white space that starts a line of markup, looking through any tags in front of it. */
export function trimLeadingBlanks(html: string): string {
  let result = '';
  let i = 0;
  while (i < html.length) {
    const ch = html[i];
    if (ch === '<') {
      const end = html.indexOf('>', i);
      if (end === -1) break;
      result += html.slice(i, end + 1);
      i = end + 1;
    } else if (ch === ' ' || ch === '\t' || ch === '\r') {
      i += 1;
    } else {
      break;
    }
  }
  return result + html.slice(i);
}
