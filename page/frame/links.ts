// The frame's side of the links between views: each writes the members its target reads.
import type { NavLinks } from '../views/navLinks';
import type { NavId } from './navigation';
import type { NavParams } from './navParams';

export type Navigate = (id: NavId, params?: NavParams) => void;

export function makeNavLinks(navigate: Navigate): NavLinks {
  return {
    onGetEhr: (ehrId) => navigate('get-ehr-by-id', { ehrId }),
    onViewCompositions: (ehrId) => navigate('query-compositions', { compositionEhrId: ehrId }),
    onGetEhrBySubject: (subjectId, subjectNamespace) =>
      navigate('get-ehr-by-subject', { subjectId, subjectNamespace }),
    onGetEhrStatus: (ehrId) => navigate('get-ehr-status-at-time', { ehrStatusEhrId: ehrId }),
    onGetVersionedEhrStatus: (ehrId) =>
      navigate('get-versioned-ehr-status', { versionedEhrStatusEhrId: ehrId }),
    onGetComposition: (ehrId, compositionUid) =>
      navigate('get-composition-at-time', {
        getCompositionEhrId: ehrId,
        getCompositionUid: compositionUid,
      }),
    onUpdateComposition: (ehrId, compositionUid) =>
      navigate('update-composition', {
        updateCompositionEhrId: ehrId,
        updateCompositionUid: compositionUid,
      }),
    onGetVersionedCompositionRevisionHistory: (ehrId, compositionUid) =>
      navigate('get-versioned-composition-revision-history', {
        versionedCompositionRevisionHistoryEhrId: ehrId,
        versionedCompositionRevisionHistoryUid: compositionUid,
      }),
    onGetVersionedEhrStatusVersionAtTime: (ehrId, versionAtTime) =>
      navigate('get-versioned-ehr-status-version-at-time', {
        versionedEhrStatusVersionAtTimeEhrId: ehrId,
        versionedEhrStatusVersionAtTimeValue: versionAtTime,
      }),
    onGetVersionedEhrStatusVersionById: (ehrId, versionUid) =>
      navigate('get-versioned-ehr-status-version-by-id', {
        versionedEhrStatusVersionByIdEhrId: ehrId,
        versionedEhrStatusVersionByIdVersionUid: versionUid,
      }),
    onGetVersionedComposition: (ehrId, compositionUid) =>
      navigate('get-versioned-composition', {
        versionedCompositionEhrId: ehrId,
        versionedCompositionUid: compositionUid,
      }),
    onGetVersionedCompositionVersionAtTime: (ehrId, compositionUid, versionAtTime) =>
      navigate('get-versioned-composition-version-at-time', {
        versionedCompositionVersionAtTimeEhrId: ehrId,
        versionedCompositionVersionAtTimeUid: compositionUid,
        versionedCompositionVersionAtTimeValue: versionAtTime,
      }),
    onGetVersionedCompositionVersionById: (ehrId, compositionUid, versionUid) =>
      navigate('get-versioned-composition-version-by-id', {
        versionedCompositionVersionByIdEhrId: ehrId,
        versionedCompositionVersionByIdUid: compositionUid,
        versionedCompositionVersionByIdVersionUid: versionUid,
      }),
    onViewTemplate: (templateId) => navigate('get-template', { templateId }),
    onViewExampleComposition: (templateId) =>
      navigate('example-composition', { exampleTemplateId: templateId }),
    onViewQuery: (queryName, version) =>
      navigate('get-stored-query-at-version', {
        storedQueryName: queryName,
        storedQueryVersion: version,
      }),
    onExecuteQuery: (aql) => navigate('aql-explorer', { aqlExplorerQuery: aql }),
    onDeleteQuery: (queryName, version) =>
      navigate('delete-query', { deleteQueryName: queryName, deleteQueryVersion: version }),
  };
}
