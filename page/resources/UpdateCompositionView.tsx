import { useState } from 'react';
import { DOCUMENT_TAB, DOCUMENT_TABS } from '../views/documentKinds';
import { FormFields } from '../views/FormFields';
import { UPDATE_LABELS } from '../views/submitLabels';
import { useDocumentForm } from '../views/useDocumentForm';
import { CompositionEditorPane } from './CompositionEditorPane';
import { compositionFormatField, templateIdField } from './compositionFormat';
import { checkUpdateComposition, updateCompositionRequest } from './compositionRequests';
import { LoadCurrentButton } from './LoadCurrentButton';
import { compositionUidField, ehrIdField, versionUidField } from './resourceFields';
import { useLoadCurrentComposition } from './useLoadCurrentComposition';

export interface UpdateCompositionViewProps {
  initialEhrId?: string;
  initialCompositionUid?: string;
}

const FIELDS = {
  ehrId: ehrIdField(),
  compositionUid: compositionUidField(),
  precedingVersionUid: versionUidField('Preceding version uid', '(If-Match)'),
  templateId: templateIdField(),
  format: compositionFormatField('JSON'),
};

const PLACEHOLDER =
  'Paste the updated composition here, choose a file below, or click "Load current" to fetch and edit the existing version';

export function UpdateCompositionView({
  initialEhrId,
  initialCompositionUid,
}: UpdateCompositionViewProps) {
  const form = useDocumentForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId, compositionUid: initialCompositionUid },
    tabs: DOCUMENT_TABS,
    checks: [checkUpdateComposition],
    request: updateCompositionRequest,
  });
  // Each load brings the filled editor into view, as a finished request does its response.
  const [loads, setLoads] = useState(0);
  const current = useLoadCurrentComposition({
    ehrId: form.values.ehrId,
    compositionUid: form.values.compositionUid,
    // Opened from a row with both ids: the current version is fetched, the update waits.
    atMount: !!initialEhrId && !!initialCompositionUid,
    onLoaded: (content, versionUid) => {
      form.editor.putContent(content);
      form.setValue('format', 'JSON');
      form.setTab(DOCUMENT_TAB);
      if (versionUid !== null) form.setValue('precedingVersionUid', versionUid);
      setLoads((n) => n + 1);
    },
  });
  return (
    <CompositionEditorPane
      form={form}
      labels={UPDATE_LABELS}
      placeholder={PLACEHOLDER}
      revealOn={loads}
      fields={
        <>
          <FormFields form={form} names={['ehrId', 'compositionUid']} />
          <LoadCurrentButton current={current} />
          <FormFields form={form} names={['precedingVersionUid', 'templateId', 'format']} />
        </>
      }
    />
  );
}
