// The state of a document editor beside a form (an EHR_STATUS, a composition, a query): the text,
// the file it came from, and what "Choose file...", "Format" and "Clear" do.
import { useRef, useState, type ChangeEvent, type RefObject } from 'react';
import { failureMessage } from '../components/bridge';
import { formatFailedMessage, type DocumentFormat } from './documentKinds';
import { readTextFile } from './readTextFile';

export interface DocumentEditor {
  content: string;
  fileName: string | null;
  fileInputRef: RefObject<HTMLInputElement | null>;
  /** Typing, or a text put in from elsewhere: it replaces the content and the file is forgotten. */
  handleContentChange: (content: string) => void;
  handleFileChange: (event: ChangeEvent<HTMLInputElement>) => Promise<void>;
  handleClear: () => void;
  /** Writes the trimmed content anew in its format; a text not of the format stays, with a message. */
  handleFormat: (format: DocumentFormat) => void;
}

export interface DocumentEditorOptions {
  /** The text when the view opens. */
  initialContent?: string;
  /** Refuses a chosen file's text with a message; the editor then keeps what it held. */
  checkFile?: (text: string) => string | null;
}

/** The editor reports its messages through the form error of the view's runner. */
export function useDocumentEditor(
  setFormError: (message: string | null) => void,
  options: DocumentEditorOptions = {},
): DocumentEditor {
  const [content, setContent] = useState(options.initialContent ?? '');
  const [fileName, setFileName] = useState<string | null>(null);
  const fileInputRef = useRef<HTMLInputElement>(null);

  const handleContentChange = (next: string) => {
    setContent(next);
    setFileName(null);
  };

  const handleFileChange = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // Emptied at once, so that choosing the same file again is seen as a new choice.
    input.value = '';
    if (!file) return;
    let text: string;
    try {
      text = await readTextFile(file);
    } catch (error) {
      setFormError(failureMessage(error));
      return;
    }
    const refusal = options.checkFile?.(text) ?? null;
    if (refusal !== null) {
      setFormError(refusal);
      return;
    }
    setFormError(null);
    setFileName(file.name);
    setContent(text);
  };

  const handleClear = () => {
    setContent('');
    setFileName(null);
    setFormError(null);
  };

  const handleFormat = (format: DocumentFormat) => {
    const trimmed = content.trim();
    if (trimmed === '') return;
    try {
      setContent(format.format(trimmed));
      setFormError(null);
    } catch {
      setFormError(formatFailedMessage(format));
    }
  };

  return {
    content,
    fileName,
    fileInputRef,
    handleContentChange,
    handleFileChange,
    handleClear,
    handleFormat,
  };
}
