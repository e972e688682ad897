// Hands a generated file to the web view's own download handling.
import type { CodeLanguage } from './types';

export const DOWNLOAD_MIME_TYPES: Readonly<Record<CodeLanguage, string>> = {
  json: 'application/json',
  xml: 'application/xml',
  aql: 'text/plain',
  text: 'text/plain',
};

export function downloadText(text: string, fileName: string, language: CodeLanguage): void {
  const type = Object.hasOwn(DOWNLOAD_MIME_TYPES, language)
    ? DOWNLOAD_MIME_TYPES[language]
    : 'text/plain';
  // A Blob of a string is encoded as UTF-8 without a byte-order mark.
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}
