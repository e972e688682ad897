// When "Delete query..." may be pressed.
import type { QueryPair } from './storedQueryText';

export interface DeleteGateState {
  adminMode: boolean;
  loading: boolean;
  /** Status of the last reply; the retrieval's while a pair is retrieved. */
  status: number | null;
  queryText: string | null;
  retrieved: QueryPair | null;
  /** The form's fields as they stand now. */
  fields: QueryPair;
}

/**
 * Only in admin mode, only for a version that was just retrieved successfully, and only while
 * the fields still name that version.
 */
export function canDeleteQuery(state: DeleteGateState): boolean {
  const { adminMode, loading, status, queryText, retrieved, fields } = state;
  return (
    adminMode &&
    !loading &&
    status !== null &&
    status >= 200 &&
    status <= 299 &&
    queryText !== null &&
    retrieved !== null &&
    fields.name.trim() === retrieved.name &&
    fields.version.trim() === retrieved.version
  );
}
