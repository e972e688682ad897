// The values one view hands another through the frame, kept by the navigation id of the view
// that reads them. A view's values are its props named `initial…`: the frame creates the view
// with the values last written for it, so a view reached again starts where it was left.
import type { GetCompositionAtTimeView } from '../resources/GetCompositionAtTimeView';
import type { GetEhrByIdView } from '../resources/GetEhrByIdView';
import type { GetEhrBySubjectView } from '../resources/GetEhrBySubjectView';
import type { GetEhrStatusAtTimeView } from '../resources/GetEhrStatusAtTimeView';
import type { GetVersionedCompositionRevisionHistoryView } from '../resources/GetVersionedCompositionRevisionHistoryView';
import type { GetVersionedCompositionVersionAtTimeView } from '../resources/GetVersionedCompositionVersionAtTimeView';
import type { GetVersionedCompositionVersionByIdView } from '../resources/GetVersionedCompositionVersionByIdView';
import type { GetVersionedCompositionView } from '../resources/GetVersionedCompositionView';
import type { GetVersionedEhrStatusVersionAtTimeView } from '../resources/GetVersionedEhrStatusVersionAtTimeView';
import type { GetVersionedEhrStatusVersionByIdView } from '../resources/GetVersionedEhrStatusVersionByIdView';
import type { GetVersionedEhrStatusView } from '../resources/GetVersionedEhrStatusView';
import type { QueryCompositionsView } from '../resources/QueryCompositionsView';
import type { UpdateCompositionView } from '../resources/UpdateCompositionView';
import type { AqlExplorerView } from '../tools/AqlExplorerView';
import type { DeleteQueryView } from '../tools/DeleteQueryView';
import type { ExampleCompositionView } from '../tools/ExampleCompositionView';
import type { GetStoredQueryAtVersionView } from '../tools/GetStoredQueryAtVersionView';
import type { GetTemplateView } from '../tools/GetTemplateView';
import type { NavId } from './navigation';

/** The props of a view that it reads once, when it is created. */
export type InitialValues<View> = View extends (props: infer P) => unknown
  ? { [K in keyof P as K extends `initial${string}` ? K : never]?: P[K] }
  : never;

export interface NavParams {
  'aql-explorer'?: InitialValues<typeof AqlExplorerView>;
  'get-ehr-by-id'?: InitialValues<typeof GetEhrByIdView>;
  'query-compositions'?: InitialValues<typeof QueryCompositionsView>;
  'get-ehr-by-subject'?: InitialValues<typeof GetEhrBySubjectView>;
  'get-ehr-status-at-time'?: InitialValues<typeof GetEhrStatusAtTimeView>;
  'get-versioned-ehr-status'?: InitialValues<typeof GetVersionedEhrStatusView>;
  'get-versioned-ehr-status-version-at-time'?: InitialValues<
    typeof GetVersionedEhrStatusVersionAtTimeView
  >;
  'get-versioned-ehr-status-version-by-id'?: InitialValues<
    typeof GetVersionedEhrStatusVersionByIdView
  >;
  'get-composition-at-time'?: InitialValues<typeof GetCompositionAtTimeView>;
  'update-composition'?: InitialValues<typeof UpdateCompositionView>;
  'get-versioned-composition-revision-history'?: InitialValues<
    typeof GetVersionedCompositionRevisionHistoryView
  >;
  'get-versioned-composition'?: InitialValues<typeof GetVersionedCompositionView>;
  'get-versioned-composition-version-at-time'?: InitialValues<
    typeof GetVersionedCompositionVersionAtTimeView
  >;
  'get-versioned-composition-version-by-id'?: InitialValues<
    typeof GetVersionedCompositionVersionByIdView
  >;
  'get-template'?: InitialValues<typeof GetTemplateView>;
  'example-composition'?: InitialValues<typeof ExampleCompositionView>;
  'get-stored-query-at-version'?: InitialValues<typeof GetStoredQueryAtVersionView>;
  'delete-query'?: InitialValues<typeof DeleteQueryView>;
}

/** The values a view of the id is created with; none for a view that takes none. */
export type NavValues<Id extends NavId> = Id extends keyof NavParams
  ? NonNullable<NavParams[Id]>
  : never;

/** Values given for the id replace those it held; nothing is ever removed. */
export function mergeNavParams<Id extends NavId>(
  current: NavParams,
  id: Id,
  values: NavValues<Id>,
): NavParams {
  const given = Object.entries(values).filter(([, value]) => value !== undefined);
  if (given.length === 0) return current;
  const key = id as keyof NavParams;
  return { ...current, [key]: { ...current[key], ...Object.fromEntries(given) } };
}
