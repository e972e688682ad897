import { useMemo, useRef } from 'react';
import { highlightCode } from './highlight';
import type { CodeLanguage } from './types';
import './highlight.css';

export interface CodeEditorProps {
  value: string;
  onChange: (value: string) => void;
  language: CodeLanguage;
  placeholder?: string;
  className?: string;
}

// Both layers must lay characters out identically, or the colours drift from the caret.
const LAYER =
  'absolute inset-0 m-0 size-full overflow-auto px-3 py-2 font-mono text-xs whitespace-pre';

/**
 * A text area with transparent text over a highlighted copy of the same text: the colours show
 * through, the caret and the selection are the text area's own.
 */
export function CodeEditor({ value, onChange, language, placeholder, className }: CodeEditorProps) {
  const backLayer = useRef<HTMLPreElement>(null);
  // A final line feed opens an empty last line in the text area; the block needs one more to match.
  const html = useMemo(
    () => highlightCode(value, language) + (value.endsWith('\n') ? '\n' : ''),
    [value, language],
  );
  const box =
    'relative overflow-hidden rounded-lg border border-gray-300 bg-white shadow-sm ' +
    'focus-within:border-blue-500 dark:border-gray-600 dark:bg-gray-800';
  return (
    <div className={className ? `${box} ${className}` : box}>
      <pre
        ref={backLayer}
        aria-hidden="true"
        data-testid="code-editor-highlight"
        className={`${LAYER} pointer-events-none text-gray-900 dark:text-gray-100`}
        dangerouslySetInnerHTML={{ __html: html }}
      />
      <textarea
        className={
          `${LAYER} resize-none border-0 bg-transparent text-transparent caret-gray-900 outline-none ` +
          'selection:bg-blue-500/30 placeholder:text-gray-400 dark:caret-gray-50 dark:placeholder:text-gray-500'
        }
        value={value}
        placeholder={placeholder}
        spellCheck={false}
        wrap="off"
        onChange={(event) => onChange(event.target.value)}
        onScroll={(event) => {
          const back = backLayer.current;
          if (!back) return;
          back.scrollTop = event.currentTarget.scrollTop;
          back.scrollLeft = event.currentTarget.scrollLeft;
        }}
      />
    </div>
  );
}
