// Cuts highlighted markup into lines, keeping each line's markup balanced: a token that spans
// a line feed is closed at the end of one line and opened again on the next.

const TAG_OR_LINE_FEED = /<(\/?)([A-Za-z][A-Za-z0-9-]*)[^>]*>|\n/g;

export function splitHighlightedLines(html: string): string[] {
  const lines: string[] = [];
  const open: { tag: string; name: string }[] = [];
  let line = '';
  let from = 0;
  for (const match of html.matchAll(TAG_OR_LINE_FEED)) {
    line += html.slice(from, match.index);
    from = match.index + match[0].length;
    if (match[0] === '\n') {
      for (let i = open.length - 1; i >= 0; i -= 1) line += `</${open[i]?.name}>`;
      lines.push(line);
      line = open.map((entry) => entry.tag).join('');
      continue;
    }
    line += match[0];
    const [, closing, name = ''] = match;
    if (closing) {
      const index = open.map((entry) => entry.name).lastIndexOf(name);
      if (index !== -1) open.splice(index, 1);
    } else if (!match[0].endsWith('/>')) {
      open.push({ tag: match[0], name });
    }
  }
  lines.push(line + html.slice(from));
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
