import { FileUp } from 'lucide-react';
import { Button } from '../components/Button';
import { FormLayout } from '../views/FormLayout';
import { useDocumentEditor } from '../views/useDocumentEditor';
import { refuse, useViewForm } from '../views/useViewForm';
import {
  looksLikeJson,
  JSON_TEMPLATE_MESSAGE,
  templateUploadRefusal,
  uploadTemplateRequest,
} from './templateRequests';
import { UPLOAD_LABELS } from './toolFields';

const XML_FILE_TYPES = '.xml,application/xml,text/xml';
const TEXT_AREA =
  'min-h-48 w-full flex-1 resize-none rounded-lg border border-gray-300 bg-white px-3 py-2 font-mono text-sm text-gray-900 shadow-sm outline-none focus:border-blue-500 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100';

/** A chosen file that holds JSON is refused and leaves the text as it was. */
const refuseJsonFile = (text: string) => (looksLikeJson(text) ? JSON_TEMPLATE_MESSAGE : null);

export function UploadTemplateView() {
  const form = useViewForm({
    fields: {},
    checks: [
      () => {
        const refusal = templateUploadRefusal(editor.content);
        return refusal === null ? null : refuse(refusal);
      },
    ],
    request: () => uploadTemplateRequest(editor.content),
  });
  const editor = useDocumentEditor(form.runner.setFormError, { checkFile: refuseJsonFile });
  const fields = (
    <>
      <label className="flex min-h-0 flex-1 flex-col gap-1.5">
        <span className="text-sm font-medium text-gray-700 dark:text-gray-300">Template XML</span>
        <textarea
          required
          spellCheck={false}
          className={TEXT_AREA}
          value={editor.content}
          placeholder="Paste ADL 1.4 template XML here, or choose a file below"
          onChange={(event) => editor.handleContentChange(event.target.value)}
        />
      </label>
      <input
        ref={editor.fileInputRef}
        type="file"
        accept={XML_FILE_TYPES}
        className="hidden"
        onChange={(event) => void editor.handleFileChange(event)}
      />
      <Button variant="secondary" onClick={() => editor.fileInputRef.current?.click()}>
        <FileUp className="size-4" />
        Choose file...
      </Button>
      {editor.fileName !== null && (
        <span className="truncate text-xs text-gray-500 dark:text-gray-400" title={editor.fileName}>
          Loaded {editor.fileName}
        </span>
      )}
    </>
  );
  return <FormLayout form={form} labels={UPLOAD_LABELS} fields={fields} />;
}
