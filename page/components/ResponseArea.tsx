// The response panel of a request state: what a view hands it is its options, never the state
// member by member.
import { ResponsePanel, type ResponsePanelProps } from './ResponsePanel';

/** What a request state gives the panel; an executor's or a runner's state is one. */
export type ResponseState = Pick<
  ResponsePanelProps,
  'status' | 'response' | 'responseLanguage' | 'responseValue' | 'keptBody' | 'diagnostics'
>;

/** Every other option of the panel: table menus, filter, grouping, columns, exports, diagnostics. */
export type ResponseOptions = Omit<ResponsePanelProps, keyof ResponseState>;

export interface ResponseAreaProps {
  state: ResponseState;
  options?: ResponseOptions;
}

export function ResponseArea({ state, options }: ResponseAreaProps) {
  return (
    <ResponsePanel
      {...options}
      status={state.status}
      response={state.response}
      responseLanguage={state.responseLanguage}
      responseValue={state.responseValue}
      keptBody={state.keptBody}
      diagnostics={state.diagnostics}
    />
  );
}
