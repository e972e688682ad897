// The requests of the composition views, and the checks that stop one before it is sent.
import { apiPath } from '../requests/apiPath';
import type { RunOptions } from '../requests/useRequestRunner';
import {
  compositionMediaType,
  needsTemplateId,
  TEMPLATE_ID_REQUIRED_TEXT,
} from './compositionFormat';
import { JSON_TYPE } from '../views/fieldKinds';
import { toVersionAtTime } from './versionTime';

export const EMPTY_CREATE_TEXT = 'Paste a composition or choose a file before submitting.';
export const EMPTY_UPDATE_TEXT =
  'Paste the updated composition or choose a file before submitting.';
export const MISSING_PRECEDING_UID_TEXT =
  'Preceding version uid (If-Match) is required. Use "Load current" to fetch it automatically.';
export const LOAD_NEEDS_IDS_TEXT = 'Enter EHR Id and Composition Uid before loading.';

/** A check that failed: its text, and whether the user must be shown the editor to mend it. */
export interface CompositionRefusal {
  formError: string;
  showEditor: boolean;
}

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
): RunOptions | CompositionRefusal {
  if (ehrId.trim() === '' || compositionUid.trim() === '')
    return { formError: LOAD_NEEDS_IDS_TEXT, showEditor: false };
  return {
    method: 'GET',
    path: apiPath`/ehr/${ehrId}/composition/${compositionUid}`,
    accept: JSON_TYPE,
  };
}

function emptyContent(content: string, text: string): CompositionRefusal | null {
  return content.trim() === '' ? { formError: text, showEditor: true } : null;
}

function missingTemplateId(values: WriteCompositionValues): CompositionRefusal | null {
  return needsTemplateId(values.format) && values.templateId.trim() === ''
    ? { formError: TEMPLATE_ID_REQUIRED_TEXT, showEditor: false }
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
): CompositionRefusal | null {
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
): CompositionRefusal | null {
  if (values.precedingVersionUid.trim() === '')
    return { formError: MISSING_PRECEDING_UID_TEXT, showEditor: false };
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
