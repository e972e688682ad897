// The body of a recorded request in a box of bounded height that scrolls by itself: drawn whole,
// an uploaded template would make the record as tall as a thousand windows.
import { useMemo } from 'react';
import { CodeViewer } from './CodeViewer';
import { formatJson } from './formatters';
import { highlightCode } from './highlight';
import { ScrollingPre } from './ScrollingPre';
import './highlight.css';

/**
 * A body longer than this, as shown, is drawn by the code viewer, a screen of lines at a time, so
 * that showing it costs about what a small one costs; a shorter one is drawn whole, wrapped.
 */
export const VIEWER_BODY_CHARS = 20_000;

/** The name of the box that scrolls the body, a keyboard stop. */
const LABEL = 'Request body';

interface ShownBody {
  text: string;
  language: 'json' | 'text';
}

/** The body as shown: JSON indented by two blanks, anything else as sent. */
function shownBody(body: string): ShownBody {
  try {
    return { text: formatJson(body), language: 'json' };
  } catch {
    return { text: body, language: 'text' };
  }
}

/** HTML of a request body: JSON indented and coloured, anything else escaped as sent. */
export function formatDiagnosticsBody(body: string): string {
  const { text, language } = shownBody(body);
  return highlightCode(text, language);
}

/**
 * Both boxes stand at most 16 rem tall, and a third of a short window, so that the record they
 * stand in keeps within one window; the viewer's always is that tall.
 */
export function DiagnosticsBody({ body }: { body: string }) {
  const shown = useMemo(() => shownBody(body), [body]);
  const large = shown.text.length > VIEWER_BODY_CHARS;
  const html = useMemo(
    () => (large ? '' : highlightCode(shown.text, shown.language)),
    [large, shown],
  );
  if (large)
    return (
      <div data-testid="diagnostics-body" className="mt-1.5 flex h-[min(16rem,35vh)] flex-col">
        <CodeViewer
          content={shown.text}
          language={shown.language}
          label={LABEL}
          indentedJson={shown.language === 'json'}
          className="min-h-0 flex-1"
        />
      </div>
    );
  // A shorter body is drawn whole and wrapped; the box reaches a little past the text at its sides,
  // where its focus ring is drawn.
  return (
    <ScrollingPre
      label={LABEL}
      testId="diagnostics-body"
      className="-mx-1 mt-1.5 max-h-[min(16rem,35vh)] overflow-y-auto px-1 font-mono break-all whitespace-pre-wrap"
      html={html}
    />
  );
}
