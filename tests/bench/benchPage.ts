// The page side of runInWebKit: runs a benchmark once the page has loaded and reports its result.

declare global {
  interface Window {
    __benchResult?: unknown;
    __benchError?: string;
  }
}

export function reportBench(run: () => unknown | Promise<unknown>): void {
  // Let the page finish loading before the clock starts.
  setTimeout(() => {
    Promise.resolve()
      .then(run)
      .then(
        (result) => {
          window.__benchResult = result ?? {};
        },
        (error: unknown) => {
          window.__benchError =
            error instanceof Error ? `${error.message}\n${error.stack ?? ''}` : String(error);
        },
      );
  }, 50);
}
