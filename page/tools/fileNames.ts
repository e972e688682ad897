// Download names made from what the user typed: always one plain file name, never a path.
import type { CodeLanguage } from '../components/types';

// Characters no file system takes in a name, blanks, and control characters (which no name
// should carry into the host's file calls).
const UNSAFE_RUN = /[<>:"/\\|?*\s\u0000-\u001f\u007f]+/g;
const ONLY_DOTS = /^\.*$/;

/** The text trimmed, each run of unsafe characters one "_"; nothing or only dots gives "template". */
export function sanitizeFileName(text: string): string {
  const name = text.trim().replace(UNSAFE_RUN, '_');
  // "." and ".." name folders, not files.
  return ONLY_DOTS.test(name) ? 'template' : name;
}

export function templateDownloadName(templateId: string, language: CodeLanguage): string {
  return `${sanitizeFileName(templateId)}.${language === 'xml' ? 'xml' : 'json'}`;
}

export function exampleDownloadName(templateId: string, format: string): string {
  return `${sanitizeFileName(templateId)}_example.${format === 'XML' ? 'xml' : 'json'}`;
}
