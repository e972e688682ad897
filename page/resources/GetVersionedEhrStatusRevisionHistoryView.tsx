import { apiPath } from '../requests/apiPath';
import { ehrIdField } from './fieldKinds';
import { HistoryPanel } from './HistoryPanel';
import { LOOKUP_LABELS, ResourceView } from './ResourceView';
import { useResourceForm } from './useResourceForm';

export interface GetVersionedEhrStatusRevisionHistoryViewProps {
  onGetVersionedEhrStatus: (ehrId: string) => void;
  onGetVersionedEhrStatusVersionAtTime: (ehrId: string, versionAtTime: string) => void;
  onGetVersionedEhrStatusVersionById: (ehrId: string, versionUid: string) => void;
}

const FIELDS = { ehrId: ehrIdField() };

// Opens empty each time: no view hands it an EHR id.
export function GetVersionedEhrStatusRevisionHistoryView({
  onGetVersionedEhrStatus,
  onGetVersionedEhrStatusVersionAtTime,
  onGetVersionedEhrStatusVersionById,
}: GetVersionedEhrStatusRevisionHistoryViewProps) {
  const form = useResourceForm({
    fields: FIELDS,
    request: ({ ehrId }) => ({
      method: 'GET',
      path: apiPath`/ehr/${ehrId}/versioned_ehr_status/revision_history`,
    }),
  });
  const { ehrId } = form.values;
  return (
    <ResourceView form={form} labels={LOOKUP_LABELS}>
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
    </ResourceView>
  );
}
