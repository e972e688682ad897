// The state of a document editor beside a form (an EHR_STATUS, a composition): the text, the
// file it came from, the shown tab, and what "Choose file...", "Format" and "Clear" do.
import { useRef, useState, type ChangeEvent, type RefObject } from 'react';
import { failureMessage } from '../components/bridge';
import { formatJson, formatXml } from '../components/formatters';
import { readTextFile } from './readTextFile';

export type EditorTab = 'document' | 'response';
export type DocumentLanguage = 'json' | 'xml';

export interface DocumentEditor {
  content: string;
  setContent: (content: string) => void;
  fileName: string | null;
  tab: EditorTab;
  setTab: (tab: EditorTab) => void;
  fileInputRef: RefObject<HTMLInputElement | null>;
  /** Typing: the text replaces the content and the loaded file is forgotten. */
  handleContentChange: (content: string) => void;
  handleFileChange: (event: ChangeEvent<HTMLInputElement>) => Promise<void>;
  handleClear: () => void;
  handleFormat: (language: DocumentLanguage) => void;
}

/** The editor reports its messages through the form error of the view's runner. */
export function useDocumentEditor(setFormError: (message: string | null) => void): DocumentEditor {
  const [content, setContent] = useState('');
  const [fileName, setFileName] = useState<string | null>(null);
  const [tab, setTab] = useState<EditorTab>('document');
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
    setFormError(null);
    setFileName(file.name);
    setContent(text);
  };

  const handleClear = () => {
    setContent('');
    setFileName(null);
    setFormError(null);
  };

  const handleFormat = (language: DocumentLanguage) => {
    const trimmed = content.trim();
    if (trimmed === '') return;
    try {
      setContent(language === 'xml' ? formatXml(trimmed) : formatJson(trimmed));
      setFormError(null);
    } catch {
      setFormError(
        `Could not format: the content is not valid ${language === 'xml' ? 'XML' : 'JSON'}.`,
      );
    }
  };

  return {
    content,
    setContent,
    fileName,
    tab,
    setTab,
    fileInputRef,
    handleContentChange,
    handleFileChange,
    handleClear,
    handleFormat,
  };
}
