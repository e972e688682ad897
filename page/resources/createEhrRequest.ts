import type { RunOptions } from '../requests/useRequestRunner';
import { ehrStatusContentType } from './ehrStatusFormat';

/**
 * Creating an EHR: the EHR_STATUS is sent trimmed, with its content type, or, when the editor
 * holds nothing but blanks, no body and no content type at all (the server makes a default one).
 */
export function createEhrRequest(
  method: 'POST' | 'PUT',
  path: string,
  format: string,
  content: string,
): RunOptions {
  const contentType = ehrStatusContentType(format);
  const body = content.trim();
  const headers: Record<string, string> = {};
  if (body !== '') headers['Content-Type'] = contentType;
  headers.Prefer = 'return=representation';
  return { method, path, accept: contentType, headers, body: body === '' ? undefined : body };
}
