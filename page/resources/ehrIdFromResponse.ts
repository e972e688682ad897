import { useMemo } from 'react';
import { responseJson, wrappedText } from '../components/jsonValues';

const EHR_ID_OBJECT = /"ehr_id"\s*:\s*\{/;

/**
 * The `ehr_id.value` of a successful JSON lookup, or null for anything else. `responseValue`, when
 * given, is the value the text was written from and is used instead of reading the text again.
 */
export function ehrIdFromResponse(
  response: string | null,
  status: number | null,
  responseValue?: unknown,
): string | null {
  if (!response || status === null || status < 200 || status >= 300) return null;
  // A quick look first: a large answer without the member is not worth parsing on the page's thread.
  if (!EHR_ID_OBJECT.test(response)) return null;
  return wrappedText(responseJson(response, responseValue), 'ehr_id');
}

/** The EHR id a lookup resolved, following the runner's last response. */
export function useEhrIdFromResponse(
  response: string | null,
  status: number | null,
  responseValue?: unknown,
): string | null {
  return useMemo(
    () => ehrIdFromResponse(response, status, responseValue),
    [response, status, responseValue],
  );
}
