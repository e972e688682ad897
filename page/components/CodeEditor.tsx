import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { editorLines, type EditorViewport } from './editorLines';
import { lineStartOffsets } from './foldRanges';
import type { CodeLanguage } from './types';
import './highlight.css';

export interface CodeEditorProps {
  /**
   * With a text area's line ends, "\n" alone (`toTextAreaLineEnds`): the coloured layer counts
   * lines at "\n", the text area would make every "\r" one more line.
   */
  value: string;
  onChange: (value: string) => void;
  language: CodeLanguage;
  placeholder?: string;
  className?: string;
}

// Both layers must lay characters out identically, or the colours drift from the caret: the
// same font, size and line height, and no wrapping.
const TEXT = 'font-mono text-xs leading-4 whitespace-pre';
const FIRST_VIEWPORT: EditorViewport = {
  scrollTop: 0,
  scrollLeft: 0,
  width: 0,
  height: 0,
  lineHeight: 16,
  charWidth: 7,
};

function viewportOf(area: HTMLTextAreaElement, measure: HTMLElement | null): EditorViewport {
  const style = getComputedStyle(area);
  const lineHeight = Number.parseFloat(style.lineHeight);
  const charWidth = (measure?.getBoundingClientRect().width ?? 0) / MEASURE.length;
  return {
    scrollTop: area.scrollTop,
    scrollLeft: area.scrollLeft,
    width: area.clientWidth,
    height: area.clientHeight,
    lineHeight: lineHeight > 0 ? lineHeight : FIRST_VIEWPORT.lineHeight,
    charWidth: charWidth > 0 ? charWidth : FIRST_VIEWPORT.charWidth,
  };
}

const MEASURE = '0'.repeat(64);

/**
 * A text area with transparent text over a coloured copy of the lines in view: the colours show
 * through, the caret and the selection are the text area's own. Only the lines in view are
 * coloured, so typing into a long text costs what a screen of it costs.
 */
export function CodeEditor({ value, onChange, language, placeholder, className }: CodeEditorProps) {
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const layerRef = useRef<HTMLDivElement>(null);
  const measureRef = useRef<HTMLSpanElement>(null);
  const [viewport, setViewport] = useState(FIRST_VIEWPORT);
  const starts = useMemo(() => lineStartOffsets(value), [value]);
  const lines = useMemo(
    () => editorLines(value, starts, viewport, language),
    [value, starts, viewport, language],
  );

  // The layer follows the text area's scroll at once; the lines it holds follow with the state.
  const follow = (area: HTMLTextAreaElement) => {
    const layer = layerRef.current;
    if (layer) {
      // The lines start where the text area's own padding puts its first character.
      const style = getComputedStyle(area);
      const left = Number.parseFloat(style.paddingLeft) || 0;
      const top = Number.parseFloat(style.paddingTop) || 0;
      layer.style.transform = `translate(${left - area.scrollLeft}px, ${top - area.scrollTop}px)`;
    }
    const next = viewportOf(area, measureRef.current);
    setViewport((current) =>
      current.scrollTop === next.scrollTop &&
      current.scrollLeft === next.scrollLeft &&
      current.width === next.width &&
      current.height === next.height &&
      current.lineHeight === next.lineHeight &&
      current.charWidth === next.charWidth
        ? current
        : next,
    );
  };

  // The text area is given a text only when it comes from elsewhere (loaded, formatted, cleared):
  // a controlled text area would also have its default text rewritten on every key, which for a
  // large text costs as much again as the key itself. Such a text shows from its start, with the
  // caret there, wherever typing had scrolled the last one; typing itself scrolls as the caret goes.
  useLayoutEffect(() => {
    const area = areaRef.current;
    if (!area) return;
    if (area.value !== value) {
      area.value = value;
      area.setSelectionRange(0, 0);
      area.scrollTop = 0;
      area.scrollLeft = 0;
    }
    follow(area);
  }, [value]);

  useLayoutEffect(() => {
    const area = areaRef.current;
    if (!area || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => follow(area));
    observer.observe(area);
    return () => observer.disconnect();
  }, []);

  // A shadow without blur: the focus border repaints the whole box, and the engine's software
  // blur of a box this size took some 190 ms on every focus and blur, whatever the text.
  const box =
    'relative overflow-hidden rounded-lg border border-gray-300 bg-white ' +
    'shadow-[0_1px_0_0_rgb(0_0_0/0.05)] focus-within:border-blue-500 dark:border-gray-600 dark:bg-gray-800';
  return (
    <div className={className ? `${box} ${className}` : box}>
      <span ref={measureRef} aria-hidden="true" className={`invisible absolute ${TEXT}`}>
        {MEASURE}
      </span>
      <div
        aria-hidden="true"
        data-testid="code-editor-highlight"
        className={`pointer-events-none absolute inset-0 overflow-hidden text-gray-900 dark:text-gray-100 ${TEXT}`}
      >
        <div ref={layerRef} className="absolute left-0 top-0">
          {lines.map((line) => (
            <div
              key={line.index}
              data-line-index={line.index}
              className="absolute"
              style={{
                top: line.index * viewport.lineHeight,
                left: line.column > 0 ? `${line.column}ch` : 0,
              }}
              dangerouslySetInnerHTML={{ __html: line.html }}
            />
          ))}
        </div>
      </div>
      <textarea
        ref={areaRef}
        className={
          `absolute inset-0 m-0 size-full resize-none overflow-auto border-0 bg-transparent px-3 py-2 ${TEXT} ` +
          'text-transparent caret-gray-900 outline-none selection:bg-blue-500/30 ' +
          'placeholder:text-gray-400 dark:caret-gray-50 dark:placeholder:text-gray-500'
        }
        placeholder={placeholder}
        spellCheck={false}
        wrap="off"
        onChange={(event) => onChange(event.target.value)}
        // Drawn at once: lines scrolled into view must not wait a frame for their colours.
        onScroll={(event) => {
          const area = event.currentTarget;
          flushSync(() => follow(area));
        }}
      />
    </div>
  );
}
