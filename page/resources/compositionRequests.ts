// The requests of the composition views, and the checks that stop one before it is sent (an
// empty editor is shown to the user, so the refusal moves to the editor's tab).
import { apiPath } from '../requests/apiPath';
import type { RunOptions } from '../requests/useRequestRunner';
import {
  compositionMediaType,
  needsTemplateId,
  TEMPLATE_ID_REQUIRED_TEXT,
} from './compositionFormat';
import { DOCUMENT_TAB } from '../views/documentKinds';
import { JSON_TYPE } from '../views/fieldKinds';
import type { FormRefusal } from '../views/useViewForm';
import { toVersionAtTime } from './versionTime';

export const EMPTY_CREATE_TEXT = 'Paste a composition or choose a file before submitting.';
export const EMPTY_UPDATE_TEXT =
  'Paste the updated composition or choose a file before submitting.';
export const MISSING_PRECEDING_UID_TEXT =
  'Preceding version uid (If-Match) is required. Use "Load current" to fetch it automatically.';
export const LOAD_NEEDS_IDS_TEXT = 'Enter EHR Id and Composition Uid before loading.';

export interface ReadCompositionValues {
  ehrId: string;
  compositionUid: string;
  versionAtTime: string;
  format: string;
}

export interface WriteCompositionValues {
  ehrId: string;
  templateId: string;
  format: string;
}

export interface UpdateCompositionValues extends WriteCompositionValues {
  compositionUid: string;
  precedingVersionUid: string;
}

export function getCompositionAtTimeRequest(values: ReadCompositionValues): RunOptions {
  return {
    method: 'GET',
    path: apiPath`/ehr/${values.ehrId}/composition/${values.compositionUid}`,
    accept: compositionMediaType(values.format),
    query: { version_at_time: toVersionAtTime(values.versionAtTime), format: values.format },
  };
}

/** "Load current": the latest version as canonical JSON, whatever format the form shows. */
export function loadCurrentCompositionRequest(
  ehrId: string,
  compositionUid: string,
): RunOptions | FormRefusal {
  if (ehrId.trim() === '' || compositionUid.trim() === '')
    return { formError: LOAD_NEEDS_IDS_TEXT };
  return {
    method: 'GET',
    path: apiPath`/ehr/${ehrId}/composition/${compositionUid}`,
    accept: JSON_TYPE,
  };
}

function emptyContent(content: string, text: string): FormRefusal | null {
  return content.trim() === '' ? { formError: text, tab: DOCUMENT_TAB } : null;
}

function missingTemplateId(values: WriteCompositionValues): FormRefusal | null {
  return needsTemplateId(values.format) && values.templateId.trim() === ''
    ? { formError: TEMPLATE_ID_REQUIRED_TEXT }
    : null;
}

/** The writing requests' query: the template id trimmed (absent when empty), then the format. */
function writeQuery(values: WriteCompositionValues): Record<string, string | undefined> {
  const templateId = values.templateId.trim();
  return { templateId: templateId === '' ? undefined : templateId, format: values.format };
}

/** The create view's checks, in order; null when the composition may be sent. */
export function checkCreateComposition(
  values: WriteCompositionValues,
  content: string,
): FormRefusal | null {
  return emptyContent(content, EMPTY_CREATE_TEXT) ?? missingTemplateId(values);
}

/** The body goes as the user left it: only the checks look at it trimmed. */
export function createCompositionRequest(
  values: WriteCompositionValues,
  content: string,
): RunOptions {
  const type = compositionMediaType(values.format);
  return {
    method: 'POST',
    path: apiPath`/ehr/${values.ehrId}/composition`,
    accept: type,
    headers: { 'Content-Type': type, Prefer: 'return=representation' },
    query: writeQuery(values),
    body: content,
  };
}

/** The update view's checks, in order; null when the composition may be sent. */
export function checkUpdateComposition(
  values: UpdateCompositionValues,
  content: string,
): FormRefusal | null {
  if (values.precedingVersionUid.trim() === '') return { formError: MISSING_PRECEDING_UID_TEXT };
  return emptyContent(content, EMPTY_UPDATE_TEXT) ?? missingTemplateId(values);
}

export function updateCompositionRequest(
  values: UpdateCompositionValues,
  content: string,
): RunOptions {
  const type = compositionMediaType(values.format);
  return {
    method: 'PUT',
    path: apiPath`/ehr/${values.ehrId}/composition/${values.compositionUid}`,
    accept: type,
    headers: {
      'Content-Type': type,
      'If-Match': values.precedingVersionUid.trim(),
      Prefer: 'return=representation',
    },
    query: writeQuery(values),
    body: content,
  };
}
