import type { NavLinks } from '../views/navLinks';
import { apiPath } from '../requests/apiPath';
import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { ehrIdField } from './resourceFields';
import { HistoryPanel } from './HistoryPanel';

export type GetVersionedEhrStatusRevisionHistoryViewProps = Pick<
  NavLinks,
  | 'onGetVersionedEhrStatus'
  | 'onGetVersionedEhrStatusVersionAtTime'
  | 'onGetVersionedEhrStatusVersionById'
>;

const FIELDS = { ehrId: ehrIdField() };

// Opens empty each time: no view hands it an EHR id.
export function GetVersionedEhrStatusRevisionHistoryView({
  onGetVersionedEhrStatus,
  onGetVersionedEhrStatusVersionAtTime,
  onGetVersionedEhrStatusVersionById,
}: GetVersionedEhrStatusRevisionHistoryViewProps) {
  const form = useViewForm({
    fields: FIELDS,
    request: ({ ehrId }) => ({
      method: 'GET',
      path: apiPath`/ehr/${ehrId}/versioned_ehr_status/revision_history`,
    }),
  });
  const { ehrId } = form.values;
  return (
    <FormLayout form={form} labels={LOOKUP_LABELS}>
      <HistoryPanel
        runner={form.runner}
        actions={{
          versionedLabel: 'Get Versioned EHR_STATUS',
          idsGiven: ehrId !== '',
          onGetVersioned: () => onGetVersionedEhrStatus(ehrId),
          onGetVersionAtTime: (time) => onGetVersionedEhrStatusVersionAtTime(ehrId, time),
          onGetVersionById: (uid) => onGetVersionedEhrStatusVersionById(ehrId, uid),
        }}
      />
    </FormLayout>
  );
}
