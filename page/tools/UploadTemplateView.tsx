import { DocumentTextArea } from '../views/DocumentTextArea';
import { FormLayout } from '../views/FormLayout';
import { useDocumentForm } from '../views/useDocumentForm';
import { refuse } from '../views/useViewForm';
import {
  looksLikeJson,
  JSON_TEMPLATE_MESSAGE,
  templateUploadRefusal,
  uploadTemplateRequest,
} from './templateRequests';
import { UPLOAD_LABELS } from './toolFields';

const TEMPLATE_XML = {
  cardLabel: { text: 'Template XML' },
  placeholder: 'Paste ADL 1.4 template XML here, or choose a file below',
  fileTypes: '.xml,application/xml,text/xml',
};

/** A chosen file that holds JSON is refused and leaves the text as it was. */
const refuseJsonFile = (text: string) => (looksLikeJson(text) ? JSON_TEMPLATE_MESSAGE : null);

export function UploadTemplateView() {
  const form = useDocumentForm({
    fields: {},
    checkFile: refuseJsonFile,
    checks: [
      (_, xml) => {
        const refusal = templateUploadRefusal(xml);
        return refusal === null ? null : refuse(refusal);
      },
    ],
    request: (_, xml) => uploadTemplateRequest(xml),
  });
  return (
    <FormLayout
      form={form}
      labels={UPLOAD_LABELS}
      fields={<DocumentTextArea editor={form.editor} kind={TEMPLATE_XML} />}
    />
  );
}
