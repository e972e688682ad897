import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { exampleDownloadName } from './fileNames';
import { exampleCompositionRequest } from './templateRequests';
import { COMPOSITION_FORMAT_FIELD, TEMPLATE_ID_FIELD } from './toolFields';

const FIELDS = { templateId: TEMPLATE_ID_FIELD, format: COMPOSITION_FORMAT_FIELD };

export function ExampleCompositionView({ initialTemplateId }: { initialTemplateId?: string }) {
  const form = useViewForm({
    fields: FIELDS,
    initial: { templateId: initialTemplateId },
    runAtMount: ['templateId'],
    request: ({ templateId, format }) => exampleCompositionRequest(templateId, format),
  });
  return (
    <FormLayout
      form={form}
      labels={LOOKUP_LABELS}
      // The name follows the fields as they stand now, not as they were sent.
      response={{
        downloadFileName: exampleDownloadName(form.values.templateId, form.values.format),
      }}
    />
  );
}
