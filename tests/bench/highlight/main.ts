import { reportBench } from '../benchPage';
import { makeJsonText, timeFormatAndHighlight } from '../highlightWorkload';
import { HIGHLIGHT_BENCH_BYTES, HIGHLIGHT_BENCH_ROUNDS } from '../highlightSettings';

reportBench(() => {
  const text = makeJsonText(HIGHLIGHT_BENCH_BYTES);
  return Array.from({ length: HIGHLIGHT_BENCH_ROUNDS }, () => timeFormatAndHighlight(text));
});
