import { apiPath } from '../requests/apiPath';
import type { RunOptions } from '../requests/useRequestRunner';
import { ehrStatusContentType } from './ehrStatusFormat';

/**
 * Replacing an EHR's EHR_STATUS: the If-Match uid trimmed, the document sent as written (leading
 * blank lines included), unlike the creation, which trims it.
 */
export function updateEhrStatusRequest(
  ehrId: string,
  ehrStatusUid: string,
  format: string,
  content: string,
): RunOptions {
  const contentType = ehrStatusContentType(format);
  return {
    method: 'PUT',
    path: apiPath`/ehr/${ehrId}/ehr_status`,
    accept: contentType,
    headers: {
      'Content-Type': contentType,
      'If-Match': ehrStatusUid.trim(),
      Prefer: 'return=representation',
    },
    body: content,
  };
}
