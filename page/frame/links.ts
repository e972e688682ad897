// The frame's side of the links between views: each hands its target the values it opens with.
import type { NavLinks } from '../views/navLinks';
import type { NavId } from './navigation';
import type { NavValues } from './navParams';

export type Navigate = <Id extends NavId>(id: Id, values?: NavValues<Id>) => void;

export function makeNavLinks(navigate: Navigate): NavLinks {
  return {
    onGetEhr: (ehrId) => navigate('get-ehr-by-id', { initialEhrId: ehrId }),
    onViewCompositions: (ehrId) => navigate('query-compositions', { initialEhrId: ehrId }),
    onGetEhrBySubject: (subjectId, subjectNamespace) =>
      navigate('get-ehr-by-subject', {
        initialSubjectId: subjectId,
        initialSubjectNamespace: subjectNamespace,
      }),
    onGetEhrStatus: (ehrId) => navigate('get-ehr-status-at-time', { initialEhrId: ehrId }),
    onGetVersionedEhrStatus: (ehrId) =>
      navigate('get-versioned-ehr-status', { initialEhrId: ehrId }),
    onGetComposition: (ehrId, compositionUid) =>
      navigate('get-composition-at-time', {
        initialEhrId: ehrId,
        initialCompositionUid: compositionUid,
      }),
    onUpdateComposition: (ehrId, compositionUid) =>
      navigate('update-composition', {
        initialEhrId: ehrId,
        initialCompositionUid: compositionUid,
      }),
    onGetVersionedCompositionRevisionHistory: (ehrId, compositionUid) =>
      navigate('get-versioned-composition-revision-history', {
        initialEhrId: ehrId,
        initialCompositionUid: compositionUid,
      }),
    onGetVersionedEhrStatusVersionAtTime: (ehrId, versionAtTime) =>
      navigate('get-versioned-ehr-status-version-at-time', {
        initialEhrId: ehrId,
        initialVersionAtTime: versionAtTime,
      }),
    onGetVersionedEhrStatusVersionById: (ehrId, versionUid) =>
      navigate('get-versioned-ehr-status-version-by-id', {
        initialEhrId: ehrId,
        initialVersionUid: versionUid,
      }),
    onGetVersionedComposition: (ehrId, compositionUid) =>
      navigate('get-versioned-composition', {
        initialEhrId: ehrId,
        initialCompositionUid: compositionUid,
      }),
    onGetVersionedCompositionVersionAtTime: (ehrId, compositionUid, versionAtTime) =>
      navigate('get-versioned-composition-version-at-time', {
        initialEhrId: ehrId,
        initialCompositionUid: compositionUid,
        initialVersionAtTime: versionAtTime,
      }),
    onGetVersionedCompositionVersionById: (ehrId, compositionUid, versionUid) =>
      navigate('get-versioned-composition-version-by-id', {
        initialEhrId: ehrId,
        initialCompositionUid: compositionUid,
        initialVersionUid: versionUid,
      }),
    onViewTemplate: (templateId) => navigate('get-template', { initialTemplateId: templateId }),
    onViewExampleComposition: (templateId) =>
      navigate('example-composition', { initialTemplateId: templateId }),
    onViewQuery: (queryName, version) =>
      navigate('get-stored-query-at-version', {
        initialQueryName: queryName,
        initialVersion: version,
      }),
    onExecuteQuery: (aql) => navigate('aql-explorer', { initialQuery: aql }),
    onDeleteQuery: (queryName, version) =>
      navigate('delete-query', { initialQueryName: queryName, initialVersion: version }),
  };
}
