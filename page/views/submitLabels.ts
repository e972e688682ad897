/** A submit button's text, and its text while the request runs. */
export interface SubmitLabels {
  idle: string;
  busy: string;
}

export const LOOKUP_LABELS: SubmitLabels = { idle: 'Submit', busy: 'Loading...' };
export const CREATE_LABELS: SubmitLabels = { idle: 'Create', busy: 'Creating...' };
export const UPDATE_LABELS: SubmitLabels = { idle: 'Update', busy: 'Updating...' };
export const RUN_QUERY_LABELS: SubmitLabels = { idle: 'Run Query', busy: 'Running...' };
export const REFRESH_LABELS: SubmitLabels = { idle: 'Refresh', busy: 'Loading...' };
