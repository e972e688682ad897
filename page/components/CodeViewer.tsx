// Read-only code with colours, line numbers and folding; only the lines near the view are drawn.
import {
  memo,
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import {
  Check,
  ChevronDown,
  ChevronRight,
  ChevronsDownUp,
  ChevronsUpDown,
  Copy,
} from 'lucide-react';
import { writeClipboardText } from './bridge';
import { codeSelectionText } from './codeSelection';
import { copySelectionToClipboard } from './copySelection';
import {
  computeFoldRanges,
  indentedJsonLayout,
  lineStartOffsets,
  visibleLineIndexes,
  type IndentedJsonLayout,
} from './foldRanges';
import { highlightCode } from './highlight';
import { trimLeadingBlanks } from './highlightedLines';
import { highlightJsonLineByLine, highlightLines } from './lineHighlighter';
import { LINE_PIECE_CHARS, lineLength, lineRows, pieceBounds } from './lineRows';
import type { CodeLanguage } from './types';
import { SCROLL_STOP_RING, useScrollStop } from './useScrollStop';
import { useTimedFlag } from './useTimedFlag';
import { useViewportSize } from './useViewportSize';
import { virtualWindow } from './virtualWindow';
import './highlight.css';

export const VIEWER_OVERSCAN_LINES = 20;
export const DEFAULT_LINE_HEIGHT = 20;
const COPIED_MS = 1500;
const NO_FOLDS: ReadonlySet<number> = new Set();

export interface CodeViewerProps {
  content: string;
  language: CodeLanguage;
  /** What the text is ("Response body"): the name of the box that scrolls it, a keyboard stop. */
  label: string;
  /** The content is JSON as JSON.stringify(value, null, 2) writes it: lines and folds come cheaper. */
  indentedJson?: boolean;
  /** With `indentedJson`: the content's lines and folds when already read, else they are read here. */
  indentedLayout?: IndentedJsonLayout;
  /**
   * The content is the first part of a text still being written: the next content that goes on
   * from it keeps the scroll position and the folds, and the whole text cannot be copied yet.
   */
  pending?: boolean;
  /** Where the viewer stands and its size; by default it takes the rest of a column, 1 rem down. */
  className?: string;
}

const toolbarButton =
  'inline-flex items-center gap-1 rounded-md border border-gray-200 bg-white px-2 py-1 text-xs font-medium text-gray-600 shadow-sm hover:bg-gray-100 dark:border-gray-700 dark:bg-gray-800 dark:text-gray-300 dark:hover:bg-gray-700';

interface CodeLineProps {
  index: number;
  /** The piece of a long line this row draws; the number and the fold button go on the first. */
  piece: number;
  /** Whether the line goes on in the next row. */
  goesOn: boolean;
  html: string;
  foldable: boolean;
  folded: boolean;
  tailHtml: string | null;
  onToggle: (line: number) => void;
}

const CodeLine = memo(function CodeLine({
  index,
  piece,
  goesOn,
  html,
  foldable,
  folded,
  tailHtml,
  onToggle,
}: CodeLineProps) {
  return (
    <div className="flex" data-line-index={index} data-goes-on={goesOn || undefined}>
      <div className="sticky left-0 z-10 flex shrink-0 select-none items-center border-r border-gray-200 bg-gray-50 pl-1 pr-2 text-gray-400 dark:border-gray-800 dark:bg-gray-900">
        <span className="flex h-4 w-4 items-center justify-center">
          {foldable && piece === 0 && (
            <button
              type="button"
              aria-label={folded ? 'Expand' : 'Collapse'}
              className="flex h-4 w-4 items-center justify-center hover:text-gray-700 dark:hover:text-gray-200"
              onClick={() => onToggle(index)}
            >
              {folded ? <ChevronRight size={12} /> : <ChevronDown size={12} />}
            </button>
          )}
        </span>
        {/* The number is generated content, so a selection never copies it. */}
        {piece === 0 ? (
          <span
            className="w-7 text-right before:content-[attr(data-line-number)]"
            data-line-number={index + 1}
          />
        ) : (
          <span className="w-7 text-right" title="The line goes on">
            ↪
          </span>
        )}
      </div>
      <div className="whitespace-pre px-4" data-line-code>
        <span dangerouslySetInnerHTML={{ __html: html }} />
        {tailHtml !== null && (
          <span className="text-gray-400">
            {' '}
            <span className="rounded bg-gray-200 px-1.5 dark:bg-gray-700">⋯</span>{' '}
            <span dangerouslySetInnerHTML={{ __html: tailHtml }} />
          </span>
        )}
      </div>
    </div>
  );
});

export function CodeViewer({
  content,
  language,
  label,
  indentedJson = false,
  indentedLayout,
  pending = false,
  className = 'mt-4 min-h-0 flex-1',
}: CodeViewerProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const firstLineRef = useRef<HTMLDivElement>(null);
  const { height: viewportHeight } = useViewportSize(scrollRef);
  const [lineHeight, setLineHeight] = useState(DEFAULT_LINE_HEIGHT);
  const [scrollOffset, setScrollOffset] = useState(0);
  const [folded, setFolded] = useState<ReadonlySet<number>>(NO_FOLDS);
  const [shown, setShown] = useState({ content, pending, text: 0 });
  const [copied, markCopied] = useTimedFlag(COPIED_MS);
  const scrollStop = useScrollStop(scrollRef, label, content);

  // A new text starts unfolded and at its top; the rest of a text being written is not a new one.
  if (shown.content !== content || shown.pending !== pending) {
    const goesOn =
      content === shown.content || (shown.pending && content.startsWith(shown.content));
    setShown({ content, pending, text: goesOn ? shown.text : shown.text + 1 });
    if (!goesOn) {
      setFolded(NO_FOLDS);
      setScrollOffset(0);
    }
  }

  const { htmlLines, folds, starts } = useMemo(() => {
    if (indentedJson && language === 'json') {
      const layout = indentedLayout ?? indentedJsonLayout(content);
      return {
        htmlLines: highlightJsonLineByLine(content, layout.lineStarts),
        folds: layout.folds,
        starts: layout.lineStarts,
      };
    }
    return {
      htmlLines: highlightLines(content, language),
      folds: computeFoldRanges(content, language),
      starts: lineStartOffsets(content),
    };
  }, [content, language, indentedJson, indentedLayout]);
  // With nothing folded every line shows: no list of a million indexes is made.
  const visible = useMemo(
    () => (folded.size === 0 ? null : visibleLineIndexes(htmlLines.count, folds, folded)),
    [htmlLines, folds, folded],
  );
  const rows = useMemo(
    () => lineRows(starts, content.length, visible),
    [starts, content.length, visible],
  );
  // The pieces of long lines, coloured each on its own when first drawn.
  const pieceHtml = useMemo(() => {
    const made = new Map<string, string>();
    return (line: number, piece: number) => {
      const key = `${line}:${piece}`;
      let html = made.get(key);
      if (html === undefined) {
        const { from, to } = pieceBounds(content, starts, line, piece);
        html = highlightCode(content.slice(from, to), language);
        made.set(key, html);
      }
      return html;
    };
  }, [content, starts, language]);
  const view = virtualWindow(
    rows.count,
    scrollOffset,
    viewportHeight,
    lineHeight,
    VIEWER_OVERSCAN_LINES,
  );

  useLayoutEffect(() => {
    if (scrollRef.current) scrollRef.current.scrollTop = 0;
  }, [shown.text]);

  useLayoutEffect(() => {
    const measured = firstLineRef.current?.getBoundingClientRect().height ?? 0;
    if (measured > 0 && Math.abs(measured - lineHeight) > 0.5) setLineHeight(measured);
    // Measured again only when the text or its language changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [content, language]);

  const toggle = useCallback((line: number) => {
    setFolded((current) => {
      const next = new Set(current);
      if (!next.delete(line)) next.add(line);
      return next;
    });
  }, []);
  // Only a full set of folded lines can hold every block; the keys are not listed on every draw.
  const allFolded =
    folds.size > 0 &&
    folded.size >= folds.size &&
    [...folds.keys()].every((line) => folded.has(line));

  const copyAll = () => {
    writeClipboardText(content).then(markCopied, () => undefined);
  };

  const drawn: ReactNode[] = [];
  for (let position = view.start; position < view.end; position += 1) {
    const { line: index, piece, goesOn } = rows.at(position);
    const long = lineLength(starts, content.length, index) > LINE_PIECE_CHARS;
    const isFolded = folded.has(index) && folds.has(index);
    const end = folds.get(index);
    drawn.push(
      <div key={`${index}:${piece}`} ref={position === view.start ? firstLineRef : undefined}>
        <CodeLine
          index={index}
          piece={piece}
          goesOn={goesOn}
          html={long ? pieceHtml(index, piece) : htmlLines.at(index)}
          foldable={end !== undefined}
          folded={isFolded}
          tailHtml={
            isFolded && !goesOn && end !== undefined ? trimLeadingBlanks(htmlLines.at(end)) : null
          }
          onToggle={toggle}
        />
      </div>,
    );
  }

  return (
    <div
      className={`relative ${className} overflow-hidden rounded-lg border border-gray-200 bg-gray-50 dark:border-gray-800 dark:bg-gray-900`}
    >
      <div className="absolute right-2 top-2 z-20 flex gap-2">
        {folds.size > 0 && (
          <button
            type="button"
            className={toolbarButton}
            title={allFolded ? 'Expand all' : 'Collapse all'}
            onClick={() => setFolded(allFolded ? NO_FOLDS : new Set(folds.keys()))}
          >
            {allFolded ? <ChevronsUpDown size={14} /> : <ChevronsDownUp size={14} />}
            {allFolded ? 'Expand all' : 'Collapse all'}
          </button>
        )}
        <button
          type="button"
          className={toolbarButton}
          onClick={copyAll}
          disabled={pending}
          title={pending ? 'Still formatting the response' : undefined}
        >
          {copied ? <Check size={14} /> : <Copy size={14} />}
          {copied ? 'Copied' : 'Copy'}
        </button>
      </div>
      <div
        ref={scrollRef}
        data-testid="code-viewer-scroll"
        data-pending={pending || undefined}
        {...scrollStop}
        className={`h-full overflow-auto ${SCROLL_STOP_RING}`}
        onScroll={(event) => setScrollOffset(event.currentTarget.scrollTop)}
        onCopy={(event) =>
          copySelectionToClipboard(event, (selection) =>
            codeSelectionText(selection, event.currentTarget),
          )
        }
      >
        <div className="w-max min-w-full py-4 font-mono text-sm">
          {view.spaceBefore > 0 && <div style={{ height: view.spaceBefore }} />}
          {drawn}
          {view.spaceAfter > 0 && <div style={{ height: view.spaceAfter }} />}
        </div>
      </div>
    </div>
  );
}
