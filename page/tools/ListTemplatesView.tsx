import { useCopyToast } from '../components/useCopyToast';
import { ListLayout } from '../views/ListLayout';
import { useViewForm } from '../views/useViewForm';
import { listTemplatesRequest } from './templateRequests';
import { templateIdOfRow, templateRowMenu } from './templateRowMenu';

export interface ListTemplatesViewProps {
  onViewTemplate?: (templateId: string) => void;
  onViewExampleComposition?: (templateId: string) => void;
}

export function ListTemplatesView({
  onViewTemplate,
  onViewExampleComposition,
}: ListTemplatesViewProps) {
  const form = useViewForm({ fields: {}, runAtMount: 'always', request: listTemplatesRequest });
  const { copiedLabel, copy } = useCopyToast();
  return (
    <ListLayout
      form={form}
      copiedLabel={copiedLabel}
      response={{
        getRowContextMenu: (row) =>
          templateRowMenu(row, { copy, onViewTemplate, onViewExampleComposition }),
        onRowDoubleClick: (row) => onViewTemplate?.(templateIdOfRow(row)),
        filterColumn: 'template_id',
        filterPlaceholder: 'Filter by template id',
        enableCsvExport: true,
        csvFileName: 'templates.csv',
      }}
    />
  );
}
