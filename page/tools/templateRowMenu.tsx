// The row menu of the template list: every entry stays offered, also for a row without an id.
import { ClipboardCopy, Eye, FlaskConical } from 'lucide-react';
import type { ContextMenuItem } from '../components/ContextMenu';
import type { RowRecord } from '../components/displayList';
import { cellToText } from '../components/tableValues';

export const TEMPLATE_ID_LABEL = 'Template id';

export function templateIdOfRow(row: RowRecord): string {
  return cellToText(row.template_id);
}

export interface TemplateRowActions {
  copy: (text: string, label: string) => void;
  onViewTemplate?: (templateId: string) => void;
  onViewExampleComposition?: (templateId: string) => void;
}

export function templateRowMenu(row: RowRecord, actions: TemplateRowActions): ContextMenuItem[] {
  const templateId = templateIdOfRow(row);
  return [
    {
      label: 'Copy template id',
      icon: <ClipboardCopy size={14} />,
      onSelect: () => actions.copy(templateId, TEMPLATE_ID_LABEL),
    },
    {
      label: 'View template',
      icon: <Eye size={14} />,
      onSelect: () => actions.onViewTemplate?.(templateId),
    },
    {
      label: 'Example composition',
      icon: <FlaskConical size={14} />,
      onSelect: () => actions.onViewExampleComposition?.(templateId),
    },
  ];
}
