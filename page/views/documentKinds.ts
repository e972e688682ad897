// What a document editor is told about its document: how it is written and formatted, and how
// its tab, card, placeholder and file chooser read.
import { formatAql, formatJson, formatXml } from '../components/formatters';
import type { FieldLabel } from './fieldKinds';
import { RESPONSE_TAB } from './resultTabs';
import type { FormTabs } from './useViewForm';

export interface DocumentFormat {
  language: 'json' | 'xml' | 'aql';
  /** Names the language in the message of a failed "Format". */
  name: string;
  /** Writes the trimmed text anew; throws when the text is not of the language. */
  format: (text: string) => string;
  /** Whether a "Format" that succeeds also clears the form's error line; else it only replaces the text. */
  formatClearsError: boolean;
}

export const JSON_DOCUMENT: DocumentFormat = {
  language: 'json',
  name: 'JSON',
  format: formatJson,
  formatClearsError: true,
};
export const XML_DOCUMENT: DocumentFormat = {
  language: 'xml',
  name: 'XML',
  format: formatXml,
  formatClearsError: true,
};
/** A query's "Format" leaves the error line alone: a message about the query stays in view. */
export const AQL_DOCUMENT: DocumentFormat = {
  language: 'aql',
  name: 'AQL',
  format: formatAql,
  formatClearsError: false,
};

export const JSON_XML_FILE_TYPES = '.json,.xml,application/json,application/xml,text/xml';
export const AQL_FILE_TYPES = '.aql,.txt,text/plain';

export interface DocumentKind {
  /** Names the editor's tab. */
  tabLabel: string;
  /** Heads the editor's card. */
  cardLabel: FieldLabel;
  placeholder: string;
  /** What the file chooser offers, as its `accept` list. */
  fileTypes: string;
}

export const DOCUMENT_TAB = 'document';

/** The editor's tab first; "Response" once a request has been sent. */
export const DOCUMENT_TABS: FormTabs = { first: DOCUMENT_TAB, afterRun: RESPONSE_TAB };

export function formatFailedMessage(format: DocumentFormat): string {
  return `Could not format: the content is not valid ${format.name}.`;
}
