// A JSON value's indented text for the code viewer: its first screen at once, the rest written
// in short slices between which the page answers input.
import { useEffect, useMemo, useState } from 'react';
import { IndentedJsonLayoutReader, type IndentedJsonLayout } from './foldRanges';
import { IndentedJsonWriter } from './indentedJsonWriter';

/** Lines written before the first screen is shown: more than a tall window holds. */
export const FIRST_SCREEN_LINES = 200;
/** Longest slice of writing that holds the page's thread. */
export const SLICE_MS = 12;

export interface IndentedJsonText {
  /** The complete lines written so far; the whole text once `complete`. */
  text: string;
  complete: boolean;
  /** The whole text's lines and folds, once `complete` and large enough to be read in steps. */
  layout?: IndentedJsonLayout;
}

export function useIndentedJson(value: unknown): IndentedJsonText {
  const { writer, first } = useMemo(() => {
    const started = new IndentedJsonWriter(value);
    const whole = started.writeLines(FIRST_SCREEN_LINES);
    return { writer: started, first: { text: started.completeLines(), complete: whole } };
  }, [value]);
  const [finished, setFinished] = useState<{
    writer: IndentedJsonWriter;
    shown: IndentedJsonText;
  }>();

  useEffect(() => {
    if (writer.done) return;
    let timer: ReturnType<typeof setTimeout>;
    let reader: IndentedJsonLayoutReader | null = null;
    let text = '';
    // First the text, then its lines and folds, each in slices.
    const step = () => {
      const deadline = performance.now() + SLICE_MS;
      if (!reader && writer.writeUntil(deadline)) {
        text = writer.text();
        reader = new IndentedJsonLayoutReader(text);
      }
      if (reader?.readUntil(deadline)) {
        setFinished({ writer, shown: { text, complete: true, layout: reader.layout() } });
      } else timer = setTimeout(step, 0);
    };
    timer = setTimeout(step, 0);
    return () => clearTimeout(timer);
  }, [writer]);

  return finished?.writer === writer ? finished.shown : first;
}
