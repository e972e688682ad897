export const HIGHLIGHT_BENCH_BYTES = 20_000_000;
/** Rounds per engine; the best one is reported beside the first. */
export const HIGHLIGHT_BENCH_ROUNDS = 3;
