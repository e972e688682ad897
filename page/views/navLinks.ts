// The callbacks by which one view leads to another. Views name what they need from here; the
// frame, which knows every view, gives each its target (`makeNavLinks`).
export interface NavLinks {
  onGetEhr: (ehrId: string) => void;
  onViewCompositions: (ehrId: string) => void;
  onGetEhrBySubject: (subjectId: string, subjectNamespace: string) => void;
  onGetEhrStatus: (ehrId: string) => void;
  onGetVersionedEhrStatus: (ehrId: string) => void;
  onGetComposition: (ehrId: string, compositionUid: string) => void;
  onUpdateComposition: (ehrId: string, compositionUid: string) => void;
  onGetVersionedCompositionRevisionHistory: (ehrId: string, compositionUid: string) => void;
  onGetVersionedEhrStatusVersionAtTime: (ehrId: string, versionAtTime: string) => void;
  onGetVersionedEhrStatusVersionById: (ehrId: string, versionUid: string) => void;
  onGetVersionedComposition: (ehrId: string, compositionUid: string) => void;
  onGetVersionedCompositionVersionAtTime: (
    ehrId: string,
    compositionUid: string,
    versionAtTime: string,
  ) => void;
  onGetVersionedCompositionVersionById: (
    ehrId: string,
    compositionUid: string,
    versionUid: string,
  ) => void;
  onViewTemplate: (templateId: string) => void;
  onViewExampleComposition: (templateId: string) => void;
  onViewQuery: (queryName: string, version: string) => void;
  onExecuteQuery: (aql: string) => void;
  onDeleteQuery: (queryName: string, version: string) => void;
}
