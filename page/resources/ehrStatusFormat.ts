// The format an EHR_STATUS is written in, and what it means for the request and the editor.
import { JSON_DOCUMENT, XML_DOCUMENT, type DocumentFormat } from '../views/documentKinds';
import { JSON_TYPE, selectField, XML_TYPE } from '../views/fieldKinds';

export const ehrStatusFormatField = () => selectField('EHR_STATUS Format', ['JSON', 'XML']);

export function ehrStatusContentType(format: string): string {
  return format === 'XML' ? XML_TYPE : JSON_TYPE;
}

export function ehrStatusDocumentFormat(format: string): DocumentFormat {
  return format === 'XML' ? XML_DOCUMENT : JSON_DOCUMENT;
}
