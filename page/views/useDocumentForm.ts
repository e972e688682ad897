// A form that sends a document owns its editor: its checks and its request are handed the
// editor's text, and the editor reports through the form's runner.
import type { RunOptions } from '../requests/useRequestRunner';
import { useRequestRunner } from '../requests/useRequestRunner';
import type { FieldDefs, FormValues } from './fieldKinds';
import {
  useDocumentEditor,
  type DocumentEditor,
  type DocumentEditorOptions,
} from './useDocumentEditor';
import { useViewForm, type FormRefusal, type ViewForm, type ViewFormOptions } from './useViewForm';

/** One of a document form's checks: given the values and the editor's text as they stand. */
export type DocumentCheck<F extends FieldDefs> = (
  values: FormValues<F>,
  document: string,
) => FormRefusal | null;

export interface DocumentFormOptions<F extends FieldDefs>
  extends Omit<ViewFormOptions<F>, 'checks' | 'request' | 'runner'>, DocumentEditorOptions {
  checks?: readonly DocumentCheck<F>[];
  request: (values: FormValues<F>, document: string) => RunOptions;
}

export interface DocumentForm<F extends FieldDefs> extends ViewForm<F> {
  editor: DocumentEditor;
}

export function useDocumentForm<F extends FieldDefs>({
  checks,
  request,
  initialContent,
  checkFile,
  ...options
}: DocumentFormOptions<F>): DocumentForm<F> {
  const runner = useRequestRunner();
  const editor = useDocumentEditor(runner.setFormError, { initialContent, checkFile });
  const form = useViewForm({
    ...options,
    runner,
    checks: checks?.map((check) => (values: FormValues<F>) => check(values, editor.content)),
    request: (values) => request(values, editor.content),
  });
  return { ...form, editor };
}
