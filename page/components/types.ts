// Records shared by the page's components.

/** The language of a text the page shows or edits; anything but json, xml and aql is shown plain. */
export type CodeLanguage = 'json' | 'xml' | 'aql' | 'text';

/** What a view last sent and how it went: a history entry without its status and id. */
export interface RequestDiagnostics {
  method: string;
  url: string;
  /** Header name to value, in insertion order, with the credential already masked. */
  headers: Record<string, string>;
  /** Absent when the request had no body. */
  body?: string;
  /** ISO-8601 time the request was sent. */
  requestedAt: string;
  durationMs: number;
  /** Only for a call that failed without a reply. */
  errorMessage?: string;
  hint?: string;
}

/**
 * A response body the host kept aside because it is too large to show: its id for the host's
 * save command, its size in bytes and the reply's Content-Type (empty when there was none).
 */
export interface KeptResponse {
  id: string;
  bytes: number;
  contentType: string;
}

/**
 * What the history says of a request, apart from the request's own outcome: that it could not
 * record it, or that older entries gave way to it.
 */
export interface HistoryLine {
  text: string;
  /** Whether the request is in the history. */
  recorded: boolean;
}
