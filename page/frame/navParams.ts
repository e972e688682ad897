// Values that views hand to each other through the frame; each member belongs to one target view.
export interface NavParams {
  aqlExplorerQuery?: string;
  ehrId?: string;
  compositionEhrId?: string;
  subjectId?: string;
  subjectNamespace?: string;
  ehrStatusEhrId?: string;
  versionedEhrStatusEhrId?: string;
  versionedEhrStatusVersionAtTimeEhrId?: string;
  versionedEhrStatusVersionAtTimeValue?: string;
  versionedEhrStatusVersionByIdEhrId?: string;
  versionedEhrStatusVersionByIdVersionUid?: string;
  getCompositionEhrId?: string;
  getCompositionUid?: string;
  updateCompositionEhrId?: string;
  updateCompositionUid?: string;
  versionedCompositionRevisionHistoryEhrId?: string;
  versionedCompositionRevisionHistoryUid?: string;
  versionedCompositionEhrId?: string;
  versionedCompositionUid?: string;
  versionedCompositionVersionAtTimeEhrId?: string;
  versionedCompositionVersionAtTimeUid?: string;
  versionedCompositionVersionAtTimeValue?: string;
  versionedCompositionVersionByIdEhrId?: string;
  versionedCompositionVersionByIdUid?: string;
  versionedCompositionVersionByIdVersionUid?: string;
  templateId?: string;
  exampleTemplateId?: string;
  storedQueryName?: string;
  storedQueryVersion?: string;
  deleteQueryName?: string;
  deleteQueryVersion?: string;
}

/** Members present in `update` replace those of `current`; nothing is ever removed. */
export function mergeNavParams(current: NavParams, update: NavParams): NavParams {
  const merged: NavParams = { ...current };
  for (const [key, value] of Object.entries(update) as [keyof NavParams, string | undefined][]) {
    if (value !== undefined) merged[key] = value;
  }
  return merged;
}
