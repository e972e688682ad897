import type { NavLinks } from '../views/navLinks';
import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { HistoryPanel } from './HistoryPanel';
import { compositionUidField, ehrIdField } from './resourceFields';
import { versionedCompositionPath } from './versionedCompositionPath';

export interface GetVersionedCompositionRevisionHistoryViewProps extends Pick<
  NavLinks,
  | 'onGetVersionedComposition'
  | 'onGetVersionedCompositionVersionAtTime'
  | 'onGetVersionedCompositionVersionById'
> {
  initialEhrId?: string;
  initialCompositionUid?: string;
}

const FIELDS = { ehrId: ehrIdField(), compositionUid: compositionUidField() };

export function GetVersionedCompositionRevisionHistoryView({
  initialEhrId,
  initialCompositionUid,
  onGetVersionedComposition,
  onGetVersionedCompositionVersionAtTime,
  onGetVersionedCompositionVersionById,
}: GetVersionedCompositionRevisionHistoryViewProps) {
  const form = useViewForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId, compositionUid: initialCompositionUid },
    runAtMount: ['ehrId', 'compositionUid'],
    request: ({ ehrId, compositionUid }) => ({
      method: 'GET',
      path: `${versionedCompositionPath(ehrId, compositionUid)}/revision_history`,
    }),
  });
  // The ids as the fields hold them when a row is used, not as they were when it was fetched.
  const { ehrId, compositionUid } = form.values;
  return (
    <FormLayout form={form} labels={LOOKUP_LABELS}>
      <HistoryPanel
        runner={form.runner}
        actions={{
          versionedLabel: 'Get Versioned Composition',
          idsGiven: ehrId !== '' && compositionUid !== '',
          onGetVersioned: () => onGetVersionedComposition(ehrId, compositionUid),
          onGetVersionAtTime: (time) =>
            onGetVersionedCompositionVersionAtTime(ehrId, compositionUid, time),
          onGetVersionById: (versionUid) =>
            onGetVersionedCompositionVersionById(ehrId, compositionUid, versionUid),
        }}
      />
    </FormLayout>
  );
}
