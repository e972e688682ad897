import { apiPath } from '../requests/apiPath';

/** The versioned object of a composition, below which its versions and history lie. */
export function versionedCompositionPath(ehrId: string, compositionUid: string): string {
  return apiPath`/ehr/${ehrId}/versioned_composition/${compositionUid}`;
}
