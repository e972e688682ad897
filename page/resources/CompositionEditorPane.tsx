// The right-hand side of the two writing composition views: the "Composition" editor and
// "Response", each under its tab.
import { JSON_XML_FILE_TYPES } from '../views/documentKinds';
import { DocumentLayout, type DocumentLayoutProps } from '../views/DocumentLayout';
import type { FieldDefs } from '../views/fieldKinds';
import type { CompositionEditorState } from './useCompositionEditor';

export interface CompositionEditorPaneProps<F extends FieldDefs> extends Omit<
  DocumentLayoutProps<F>,
  'editor' | 'kind' | 'format'
> {
  composition: CompositionEditorState;
  placeholder: string;
}

export function CompositionEditorPane<F extends FieldDefs>({
  composition,
  placeholder,
  ...layout
}: CompositionEditorPaneProps<F>) {
  return (
    <DocumentLayout
      {...layout}
      editor={composition.editor}
      format={composition.documentFormat}
      kind={{
        tabLabel: 'Composition',
        cardLabel: { text: 'Composition' },
        placeholder,
        fileTypes: JSON_XML_FILE_TYPES,
      }}
    />
  );
}
