import { EhrLookupView } from './EhrLookupView';
import { acceptTypeField, textField } from './fieldKinds';
import { refuse, useResourceForm } from './useResourceForm';

export interface GetEhrBySubjectViewProps {
  initialSubjectId?: string;
  initialSubjectNamespace?: string;
  onGetEhrStatus: (ehrId: string) => void;
}

export const SUBJECT_REQUIRED_MESSAGE = 'Subject Id and Subject Namespace are both required.';

const FIELDS = {
  subjectId: textField('Subject Id', { placeholder: 'e.g. 9-999000-4', required: true }),
  subjectNamespace: textField('Subject Namespace', { placeholder: 'e.g. uk_nhs', required: true }),
  accept: acceptTypeField(),
};

export function GetEhrBySubjectView({
  initialSubjectId,
  initialSubjectNamespace,
  onGetEhrStatus,
}: GetEhrBySubjectViewProps) {
  const form = useResourceForm({
    fields: FIELDS,
    initial: { subjectId: initialSubjectId, subjectNamespace: initialSubjectNamespace },
    runAtMountWhen: ['subjectId', 'subjectNamespace'],
    request: ({ subjectId, subjectNamespace, accept }) => {
      if (subjectId.trim() === '' || subjectNamespace.trim() === '')
        return refuse(SUBJECT_REQUIRED_MESSAGE);
      // Sent as typed: blanks around a subject id may be part of it.
      return {
        method: 'GET',
        path: '/ehr',
        query: { subject_id: subjectId, subject_namespace: subjectNamespace },
        accept,
      };
    },
  });
  return <EhrLookupView form={form} onGetEhrStatus={onGetEhrStatus} />;
}
