// A form with tabs at the right: the view's own tab (an editor, a preview) and "Response".
import type { ReactNode } from 'react';
import { ResponseArea, type ResponseOptions, type ResponseState } from '../components/ResponseArea';
import type { FieldDefs } from './fieldKinds';
import { FormLayout, type FormLayoutProps } from './FormLayout';
import { RESPONSE_TAB } from './resultTabs';
import { TabStrip, type TabDef } from './TabStrip';

export interface FormTabsLayoutProps<F extends FieldDefs> extends Omit<
  FormLayoutProps<F>,
  'children'
> {
  /** In order; the one with the id `RESPONSE_TAB` shows the response panel. */
  tabs: readonly TabDef[];
  /** What the current tab shows when it is not "Response". */
  children?: ReactNode;
}

export interface ResultTabsProps {
  tabs: readonly TabDef[];
  current: string;
  onChange: (tab: string) => void;
  state: ResponseState;
  response?: ResponseOptions;
  children?: ReactNode;
}

/** The tab strip over the current tab's content. */
export function ResultTabs({
  tabs,
  current,
  onChange,
  state,
  response,
  children,
}: ResultTabsProps) {
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-4">
      <TabStrip tabs={tabs} current={current} onChange={onChange} />
      {current === RESPONSE_TAB ? <ResponseArea state={state} options={response} /> : children}
    </div>
  );
}

export function FormTabsLayout<F extends FieldDefs>({
  tabs,
  children,
  ...layout
}: FormTabsLayoutProps<F>) {
  const { form, response } = layout;
  const current = form.tab ?? tabs[0]?.id ?? RESPONSE_TAB;
  return (
    <FormLayout {...layout}>
      <ResultTabs
        tabs={tabs}
        current={current}
        onChange={form.setTab}
        state={form.runner}
        response={response}
      >
        {children}
      </ResultTabs>
    </FormLayout>
  );
}
