import { describe, expect, it } from 'vitest';
import { splitHighlightedLines, trimLeadingBlanks } from './highlightedLines';

describe('splitHighlightedLines', () => {
  it.each([
    { html: '', lines: [''] },
    { html: 'a\nb\n', lines: ['a', 'b', ''] },
    {
      html: '<span class="c">&lt;!-- one\ntwo\nthree --&gt;</span> x',
      lines: [
        '<span class="c">&lt;!-- one</span>',
        '<span class="c">two</span>',
        '<span class="c">three --&gt;</span> x',
      ],
    },
    {
      html: '<b><i>x\ny</i>z\n</b>w',
      lines: ['<b><i>x</i></b>', '<b><i>y</i>z</b>', '<b></b>w'],
    },
  ])('cuts $html', ({ html, lines }) => {
    expect(splitHighlightedLines(html)).toEqual(lines);
  });
});

describe('trimLeadingBlanks', () => {
  it.each([
    ['   }', '}'],
    ['\t<span class="k">  "a"</span>', '<span class="k">"a"</span>'],
    ['<span> </span>  x ', '<span></span>x '],
    ['&nbsp;x', '&nbsp;x'],
  ])('%j becomes %j', (html, trimmed) => {
    expect(trimLeadingBlanks(html)).toBe(trimmed);
  });
});
