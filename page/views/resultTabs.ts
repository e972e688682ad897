import type { TabDef } from './TabStrip';

/** The tab that always holds the response panel. */
export const RESPONSE_TAB = 'response';
export const RESPONSE_TAB_DEF: TabDef = { id: RESPONSE_TAB, label: 'Response' };

/** The view's own tab first, "Response" second. */
export function tabsWithResponse(own: TabDef): readonly TabDef[] {
  return [own, RESPONSE_TAB_DEF];
}
