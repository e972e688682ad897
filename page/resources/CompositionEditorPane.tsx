// The right-hand side of the two writing composition views: the "Composition" editor and
// "Response", each under its tab. "Format" follows the view's "Composition Format".
import { JSON_XML_FILE_TYPES } from '../views/documentKinds';
import { DocumentLayout, type DocumentLayoutProps } from '../views/DocumentLayout';
import type { FieldDef, FieldDefs } from '../views/fieldKinds';
import { compositionDocumentFormat } from './compositionFormat';

export interface CompositionEditorPaneProps<
  F extends FieldDefs & { format: FieldDef },
> extends Omit<DocumentLayoutProps<F>, 'kind' | 'format'> {
  placeholder: string;
}

export function CompositionEditorPane<F extends FieldDefs & { format: FieldDef }>({
  placeholder,
  ...layout
}: CompositionEditorPaneProps<F>) {
  return (
    <DocumentLayout
      {...layout}
      format={compositionDocumentFormat(layout.form.values.format)}
      kind={{
        tabLabel: 'Composition',
        cardLabel: { text: 'Composition' },
        placeholder,
        fileTypes: JSON_XML_FILE_TYPES,
      }}
    />
  );
}
