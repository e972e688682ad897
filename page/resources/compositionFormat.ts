// The four formats a composition travels in, and what each means for the request and the editor.
import { JSON_DOCUMENT, XML_DOCUMENT, type DocumentFormat } from '../views/documentKinds';
import { JSON_TYPE, optionsOf, textField, XML_TYPE, type FieldDef } from '../views/fieldKinds';

export const COMPOSITION_FORMATS = ['JSON', 'XML', 'FLAT', 'STRUCTURED'] as const;
export type CompositionFormat = (typeof COMPOSITION_FORMATS)[number];

export const TEMPLATE_ID_REQUIRED_TEXT = 'Template Id is required for FLAT and STRUCTURED format.';

/** `Accept` and `Content-Type` of a composition in this format. */
export function compositionMediaType(format: string): string {
  return format === 'XML' ? XML_TYPE : JSON_TYPE;
}

/** FLAT and STRUCTURED are read against a template, which the server cannot guess. */
export function needsTemplateId(format: string): boolean {
  return format === 'FLAT' || format === 'STRUCTURED';
}

/** "Composition Format": the four formats in their fixed order, starting at the given one. */
export function compositionFormatField(initial: CompositionFormat): FieldDef {
  return {
    kind: 'select',
    label: { text: 'Composition Format' },
    options: optionsOf(COMPOSITION_FORMATS),
    initial,
  };
}

/** Not marked required: only FLAT and STRUCTURED need it, which a check of the view says. */
export function templateIdField(): FieldDef {
  return textField('Template Id', {
    note: '(required for FLAT / STRUCTURED)',
    placeholder: 'e.g. vital_signs.v1',
  });
}

/** How the editor highlights and formats a composition in this format. */
export function compositionDocumentFormat(format: string): DocumentFormat {
  return format === 'XML' ? XML_DOCUMENT : JSON_DOCUMENT;
}
