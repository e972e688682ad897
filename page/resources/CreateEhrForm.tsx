// Both ways of creating an EHR: the same EHR_STATUS editor and request, told apart only by
// their fields and the method and path they send to.
import { useRequestRunner } from '../requests/useRequestRunner';
import { createEhrRequest } from './createEhrRequest';
import {
  CREATE_EHR_STATUS_NOTE,
  CREATE_EHR_STATUS_PLACEHOLDER,
  EhrStatusEditor,
} from './EhrStatusEditor';
import type { FieldDef, FieldDefs, FormValues } from './fieldKinds';
import { CREATE_LABELS, ResourceView } from './ResourceView';
import { useDocumentEditor } from './useDocumentEditor';
import { useResourceForm } from './useResourceForm';

interface CreateEhrFormProps<F extends FieldDefs & { format: FieldDef }> {
  fields: F;
  method: 'POST' | 'PUT';
  path: (values: FormValues<F>) => string;
}

export function CreateEhrForm<F extends FieldDefs & { format: FieldDef }>({
  fields,
  method,
  path,
}: CreateEhrFormProps<F>) {
  const runner = useRequestRunner();
  const editor = useDocumentEditor(runner.setFormError);
  const form = useResourceForm({
    fields,
    runner,
    request: (values) => createEhrRequest(method, path(values), values.format, editor.content),
    onRun: (sent) => {
      if (sent) editor.setTab('response');
    },
  });
  return (
    <ResourceView form={form} labels={CREATE_LABELS}>
      <EhrStatusEditor
        editor={editor}
        format={form.values.format}
        runner={runner}
        placeholder={CREATE_EHR_STATUS_PLACEHOLDER}
        note={CREATE_EHR_STATUS_NOTE}
      />
    </ResourceView>
  );
}
