// The format an EHR_STATUS is written in, and what it means for the request and the editor.
import { JSON_TYPE, selectField, XML_TYPE } from './fieldKinds';
import type { DocumentLanguage } from './useDocumentEditor';

export const ehrStatusFormatField = () => selectField('EHR_STATUS Format', ['JSON', 'XML']);

export function ehrStatusContentType(format: string): string {
  return format === 'XML' ? XML_TYPE : JSON_TYPE;
}

export function ehrStatusLanguage(format: string): DocumentLanguage {
  return format === 'XML' ? 'xml' : 'json';
}
