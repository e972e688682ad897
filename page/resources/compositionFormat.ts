// The four formats a composition travels in, and what each means for the request and the editor.
import { JSON_TYPE, XML_TYPE } from '../views/fieldKinds';

export const COMPOSITION_FORMATS = ['JSON', 'XML', 'FLAT', 'STRUCTURED'] as const;
export type CompositionFormat = (typeof COMPOSITION_FORMATS)[number];

export const TEMPLATE_ID_REQUIRED_TEXT = 'Template Id is required for FLAT and STRUCTURED format.';

/** `Accept` and `Content-Type` of a composition in this format. */
export function compositionMediaType(format: string): string {
  return format === 'XML' ? XML_TYPE : JSON_TYPE;
}

/** The editor's language, and so its formatter: XML for XML, JSON for the other three. */
export function compositionLanguage(format: string): 'json' | 'xml' {
  return format === 'XML' ? 'xml' : 'json';
}

/** FLAT and STRUCTURED are read against a template, which the server cannot guess. */
export function needsTemplateId(format: string): boolean {
  return format === 'FLAT' || format === 'STRUCTURED';
}
