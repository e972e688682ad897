// The requests of the template views and the upload's own checks.
import { apiPath } from '../requests/apiPath';
import type { RunOptions } from '../requests/useRequestRunner';

export const TEMPLATES_PATH = '/definition/template/adl1.4';
export const XML_TYPE = 'application/xml';
export const JSON_TYPE = 'application/json';

export const EMPTY_TEMPLATE_MESSAGE = 'Paste template XML or choose a file before submitting.';
export const JSON_TEMPLATE_MESSAGE =
  'This endpoint only accepts templates in XML OPT format. JSON templates cannot be uploaded.';

export const COMPOSITION_FORMATS = ['JSON', 'XML', 'FLAT', 'STRUCTURED'] as const;

/** A text that, after blanks, opens a JSON object or array. */
export function looksLikeJson(text: string): boolean {
  const start = text.trimStart()[0];
  return start === '{' || start === '[';
}

/** Why the upload's text cannot be sent, or null when it can. */
export function templateUploadRefusal(text: string): string | null {
  if (text.trim() === '') return EMPTY_TEMPLATE_MESSAGE;
  if (looksLikeJson(text)) return JSON_TEMPLATE_MESSAGE;
  return null;
}

export function listTemplatesRequest(): RunOptions {
  return { method: 'GET', path: TEMPLATES_PATH };
}

/** The text goes exactly as the user left it; only the checks look at it trimmed. */
export function uploadTemplateRequest(text: string): RunOptions {
  return {
    method: 'POST',
    path: TEMPLATES_PATH,
    accept: XML_TYPE,
    headers: { 'Content-Type': XML_TYPE, Prefer: 'return=representation' },
    body: text,
  };
}

/** The id is sent as typed, blanks included. */
export function getTemplateRequest(templateId: string, accept: string): RunOptions {
  return { method: 'GET', path: TEMPLATES_PATH + apiPath`/${templateId}`, accept };
}

export function exampleCompositionRequest(templateId: string, format: string): RunOptions {
  return {
    method: 'GET',
    path: TEMPLATES_PATH + apiPath`/${templateId}/example`,
    query: { format },
    accept: format === 'XML' ? XML_TYPE : JSON_TYPE,
  };
}
