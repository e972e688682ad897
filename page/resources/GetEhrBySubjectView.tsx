import { acceptTypeField, textField } from '../views/fieldKinds';
import { refuse, useViewForm } from '../views/useViewForm';
import { EhrLookupLayout } from './EhrLookupLayout';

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
  const form = useViewForm({
    fields: FIELDS,
    initial: { subjectId: initialSubjectId, subjectNamespace: initialSubjectNamespace },
    runAtMount: ['subjectId', 'subjectNamespace'],
    checks: [
      ({ subjectId, subjectNamespace }) =>
        subjectId.trim() === '' || subjectNamespace.trim() === ''
          ? refuse(SUBJECT_REQUIRED_MESSAGE)
          : null,
    ],
    // Sent as typed: blanks around a subject id may be part of it.
    request: ({ subjectId, subjectNamespace, accept }) => ({
      method: 'GET',
      path: '/ehr',
      query: { subject_id: subjectId, subject_namespace: subjectNamespace },
      accept,
    }),
  });
  return <EhrLookupLayout form={form} onGetEhrStatus={onGetEhrStatus} />;
}
