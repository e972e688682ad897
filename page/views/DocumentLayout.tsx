// A form that sends a document: the editor's tab and "Response" at the right. Where the form
// stands above them it is the denser one, two fields to a row, so that the editor's tab row (and
// its first lines where they still fit) shows when the view opens.
import type { DocumentFormat, DocumentKind } from './documentKinds';
import { DOCUMENT_TAB } from './documentKinds';
import { DocumentCard } from './DocumentCard';
import type { FieldDefs } from './fieldKinds';
import { FormTabsLayout, type FormTabsLayoutProps } from './FormTabsLayout';
import { tabsWithResponse } from './resultTabs';
import type { DocumentForm } from './useDocumentForm';

export interface DocumentLayoutProps<F extends FieldDefs> extends Omit<
  FormTabsLayoutProps<F>,
  'form' | 'tabs' | 'children' | 'dense'
> {
  form: DocumentForm<F>;
  kind: DocumentKind;
  format: DocumentFormat;
}

export function DocumentLayout<F extends FieldDefs>({
  kind,
  format,
  ...layout
}: DocumentLayoutProps<F>) {
  return (
    <FormTabsLayout
      {...layout}
      dense
      tabs={tabsWithResponse({ id: DOCUMENT_TAB, label: kind.tabLabel })}
    >
      <DocumentCard editor={layout.form.editor} kind={kind} format={format} />
    </FormTabsLayout>
  );
}
