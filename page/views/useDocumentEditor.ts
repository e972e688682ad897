// The state of a document editor beside a form (an EHR_STATUS, a composition, a query): the text,
// the file it came from, and what "Choose file...", "Format" and "Clear" do.
import { useRef, useState, type ChangeEvent, type RefObject } from 'react';
import { failureMessage } from '../components/bridge';
import { toTextAreaLineEnds } from '../components/lineEnds';
import { formatFailedMessage, type DocumentFormat } from './documentKinds';
import { readTextFile } from './readTextFile';

export interface DocumentEditor {
  content: string;
  fileName: string | null;
  fileInputRef: RefObject<HTMLInputElement | null>;
  /** Typing: the text area's own text replaces the content and the file is forgotten. */
  handleContentChange: (content: string) => void;
  /** A text from elsewhere (a loaded version, a saved query): as typing, with its line ends made the editor's. */
  putContent: (content: string) => void;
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

/**
 * The editor reports its messages through the form error of the view's runner. Every text that
 * comes from elsewhere than the text area (the first, a file, a loaded one, a formatted one) is
 * given the text area's line ends here, so what the editor shows, colours and sends agree.
 */
export function useDocumentEditor(
  setFormError: (message: string | null) => void,
  options: DocumentEditorOptions = {},
): DocumentEditor {
  const [content, setContent] = useState(() => toTextAreaLineEnds(options.initialContent ?? ''));
  const [fileName, setFileName] = useState<string | null>(null);
  const fileInputRef = useRef<HTMLInputElement>(null);
  const take = (text: string) => setContent(toTextAreaLineEnds(text));

  // A text area's value holds no "\r": typing is not read through once more.
  const handleContentChange = (next: string) => {
    setContent(next);
    setFileName(null);
  };

  const putContent = (next: string) => {
    take(next);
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
    take(text);
  };

  const handleClear = () => {
    setContent('');
    setFileName(null);
    setFormError(null);
  };

  const handleFormat = (format: DocumentFormat) => {
    const trimmed = content.trim();
    if (trimmed === '') return;
    let formatted: string;
    try {
      formatted = format.format(trimmed);
    } catch {
      setFormError(formatFailedMessage(format));
      return;
    }
    take(formatted);
    if (format.formatClearsError) setFormError(null);
  };

  return {
    content,
    fileName,
    fileInputRef,
    handleContentChange,
    putContent,
    handleFileChange,
    handleClear,
    handleFormat,
  };
}
