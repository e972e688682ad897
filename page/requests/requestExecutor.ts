// One request from start to end: send, time, record in the history, read the outcome.
import { failureMessage } from '../components/bridge';
import { formatXml } from '../components/formatters';
import type { CodeLanguage, KeptResponse, RequestDiagnostics } from '../components/types';
import { transportErrorHint } from './failureHints';
import { markReplyStage } from './heldBody';
import { historyRefusal, historyRemovalNote } from './historyLines';
import { addHistoryEntry, type AddedEntry, type NewHistoryEntry } from './historyStore';
import { redactHeaders } from './redaction';
import { sendApiRequest, type ApiResponse, type HeaderMap } from './requestBuilder';

export interface PreparedRequest {
  method: string;
  url: string;
  headers: HeaderMap;
  /** The headers as recorded; `headers` when absent. Credentials are masked in either case. */
  redactedHeaders?: HeaderMap;
  body?: string;
}

export interface ExecutorState {
  loading: boolean;
  error: string | null;
  status: number | null;
  /** The body: JSON as the server sent it (shown indented), XML indented, anything else as sent. */
  response: string | null;
  responseLanguage: CodeLanguage;
  /** The value read from a JSON `response`, so a large body need not be read twice. */
  responseValue?: unknown;
  diagnostics: RequestDiagnostics | null;
  /** A body too large to show, kept by the host for saving; `response` is then null. */
  keptBody?: KeptResponse;
  /** The id of the request's entry in the history. */
  historyId?: string;
  /** Why the request is missing from the history: the storage refused it even alone. */
  historyError?: string;
  /** Which of the oldest entries gave way to the request's own, in words; a note, no failure. */
  historyNote?: string;
}

export type RequestOutcome = Omit<ExecutorState, 'loading'>;

export const IDLE_EXECUTOR_STATE: ExecutorState = Object.freeze({
  loading: false,
  error: null,
  status: null,
  response: null,
  responseLanguage: 'text',
  diagnostics: null,
});

export function statusErrorLine(status: number): string | null {
  return status < 200 || status >= 300 ? `Request failed with status ${status}` : null;
}

type ReadBody = Pick<ExecutorState, 'response' | 'responseLanguage' | 'responseValue'> & {
  response: string;
};

/**
 * JSON with the value read from it, the text kept as sent: it is indented where it is shown
 * (`shownResponseText`, the code viewer), a screen at a time, so a large body's first screen
 * costs little more than its reading. Else XML indented when the text starts with "<"; else the
 * text unchanged.
 */
export function readResponseBody(body: string): ReadBody {
  let value: unknown;
  try {
    value = JSON.parse(body);
    markReplyStage('parsed');
  } catch {
    if (body.trim().startsWith('<')) return { response: formatXml(body), responseLanguage: 'xml' };
    return { response: body, responseLanguage: 'text' };
  }
  return { response: body, responseLanguage: 'json', responseValue: value };
}

type Recorded = Pick<RequestOutcome, 'historyId' | 'historyError' | 'historyNote'>;

/**
 * A full storage must not cost the user the response: older entries give way to the new one, or
 * the new one is not kept when it has no room even alone, and the outcome says which.
 */
function record(entry: NewHistoryEntry): Recorded {
  let added: AddedEntry;
  try {
    added = addHistoryEntry(entry);
  } catch (failure) {
    return { historyError: historyRefusal(failure) };
  }
  const note = historyRemovalNote(added.removed);
  return note === null ? { historyId: added.id } : { historyId: added.id, historyNote: note };
}

/** Sends the request and records it; never fails, whatever the host answers. */
export async function performRequest(request: PreparedRequest): Promise<RequestOutcome> {
  const { method, url, headers, body } = request;
  const recordedHeaders = redactHeaders(request.redactedHeaders ?? headers);
  const requestedAt = new Date().toISOString();
  const start = performance.now();
  let reply: ApiResponse | undefined;
  let failure: unknown;
  try {
    reply = await sendApiRequest({ method, url, headers, body });
  } catch (error) {
    failure = error;
  }
  const durationMs = Math.round(performance.now() - start);
  const sent: RequestDiagnostics = {
    method,
    url,
    headers: recordedHeaders,
    ...(body !== undefined ? { body } : {}),
    requestedAt,
    durationMs,
  };

  if (reply !== undefined) {
    const recorded = record({ ...sent, status: reply.status });
    if (reply.keptBody)
      return {
        status: reply.status,
        response: null,
        responseLanguage: 'text',
        keptBody: { ...reply.keptBody, contentType: reply.headers['content-type'] ?? '' },
        error: statusErrorLine(reply.status),
        diagnostics: sent,
        ...recorded,
      };
    return {
      ...readResponseBody(reply.body),
      status: reply.status,
      error: statusErrorLine(reply.status),
      diagnostics: sent,
      ...recorded,
    };
  }
  const message = failureMessage(failure);
  const diagnostics: RequestDiagnostics = {
    ...sent,
    errorMessage: message,
    hint: transportErrorHint(message),
  };
  const recorded = record({ ...diagnostics, status: null });
  return {
    status: null,
    response: null,
    responseLanguage: 'text',
    error: message,
    diagnostics,
    ...recorded,
  };
}
