// What the large-reply bench page reports, and how the runner prints it.

export interface SizeFigures {
  megabytes: number;
  /** Medians over the rounds, in ms. */
  parseMs: number;
  tableMs: number;
  viewerMs: number;
  /** As tableMs, with the panel drawn for the first time together with the reply. */
  tableWithPanelMs: number;
}

export interface LargeReplyFigures {
  /** First screen of a 0.1 MB reply, in ms: the drawing, which no body size goes below. */
  floor: { tableMs: number; viewerMs: number };
  sizes: SizeFigures[];
  stallSizeMB: number;
  /** The longest wait of a timer while the panel took the reply; null when not measured. */
  stallMs: number | null;
}

const times = (ms: number, parseMs: number) => `${ms} ms (${(ms / parseMs).toFixed(1)}x parse)`;

export function printLargeReply(figures: LargeReplyFigures, webProcessPeakMB: number | null) {
  console.log(
    'The page-only part of a large reply: the body starts as a string built inside a bench page; ' +
      'the host, the channel and the fetch of the body are left out (the whole road: ' +
      'tests/bench/replyRoad.ts).',
  );
  console.log(
    `0.1 MB JSON reply (the drawing alone): first screen as a table ${figures.floor.tableMs} ms, ` +
      `in the code viewer ${figures.floor.viewerMs} ms`,
  );
  for (const size of figures.sizes) {
    console.log(
      `${size.megabytes} MB JSON reply: JSON.parse ${size.parseMs} ms; first screen as a table ` +
        `${times(size.tableMs, size.parseMs)}, in the code viewer ${times(size.viewerMs, size.parseMs)}; ` +
        `as a table in a panel drawn with it ${times(size.tableWithPanelMs, size.parseMs)}`,
    );
  }
  if (figures.stallMs !== null)
    console.log(
      `${figures.stallSizeMB} MB JSON reply in the code viewer: longest wait of a click ${figures.stallMs} ms`,
    );
  if (webProcessPeakMB !== null) {
    const largest = Math.max(figures.stallSizeMB, ...figures.sizes.map((size) => size.megabytes));
    console.log(
      `web process peak memory over the run: ${webProcessPeakMB} MB (largest body ${largest} MB)`,
    );
  }
}
