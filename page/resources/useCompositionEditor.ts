// The composition editor: the shared document editor, formatting as the view's format field says.
import type { DocumentFormat } from '../views/documentKinds';
import { useDocumentEditor, type DocumentEditor } from '../views/useDocumentEditor';
import { compositionDocumentFormat } from './compositionFormat';

export interface CompositionEditorState {
  editor: DocumentEditor;
  /** JSON for JSON, FLAT and STRUCTURED; XML for XML. */
  documentFormat: DocumentFormat;
}

export interface CompositionEditorOptions {
  /** The view's "Composition Format" as it stands. */
  format: string;
  /** The writing runner's: "Format", "Clear" and a chosen file report there. */
  setFormError: (message: string | null) => void;
}

export function useCompositionEditor({
  format,
  setFormError,
}: CompositionEditorOptions): CompositionEditorState {
  return {
    editor: useDocumentEditor(setFormError),
    documentFormat: compositionDocumentFormat(format),
  };
}
