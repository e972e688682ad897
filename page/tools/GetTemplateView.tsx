import { acceptTypeField } from '../views/fieldKinds';
import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { templateDownloadName } from './fileNames';
import { getTemplateRequest } from './templateRequests';
import { TEMPLATE_ID_FIELD } from './toolFields';

const FIELDS = { templateId: TEMPLATE_ID_FIELD, accept: acceptTypeField() };

export function GetTemplateView({ initialTemplateId }: { initialTemplateId?: string }) {
  const form = useViewForm({
    fields: FIELDS,
    initial: { templateId: initialTemplateId },
    runAtMount: ['templateId'],
    request: ({ templateId, accept }) => getTemplateRequest(templateId, accept),
  });
  return (
    <FormLayout
      form={form}
      labels={LOOKUP_LABELS}
      // The name follows the field as it stands now, not as it was sent.
      response={{
        downloadFileName: templateDownloadName(
          form.values.templateId,
          form.runner.responseLanguage,
        ),
      }}
    />
  );
}
