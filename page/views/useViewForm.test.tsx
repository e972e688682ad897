import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ResponseOptions } from '../components/ResponseArea';
import { apiPath } from '../requests/apiPath';
import { NO_CDR_URL_MESSAGE } from '../requests/useRequestRunner';
import { API, installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { textField } from './fieldKinds';
import { FormLayout } from './FormLayout';
import { FormTabsLayout } from './FormTabsLayout';
import { RESPONSE_TAB, tabsWithResponse } from './resultTabs';
import { CREATE_LABELS } from './submitLabels';
import { refuse, useViewForm, type ViewFormOptions } from './useViewForm';

// A view made of nothing but the layer's pieces: two fields, one of them required.
const FIELDS = {
  name: textField('Name', { required: true }),
  note: textField('Note'),
};
type Options = Partial<ViewFormOptions<typeof FIELDS>>;

interface TestViewProps {
  options?: Options;
  tabs?: boolean;
  response?: ResponseOptions;
}

function TestView({ options, tabs, response }: TestViewProps) {
  const form = useViewForm({
    fields: FIELDS,
    request: ({ name, note }) => ({
      method: 'GET',
      path: apiPath`/item/${name}`,
      query: { note: note === '' ? undefined : note },
    }),
    ...options,
  });
  const override = (
    <button type="button" onClick={() => form.submit({ note: 'from a row' })}>
      Override
    </button>
  );
  if (!tabs) {
    return <FormLayout form={form} labels={CREATE_LABELS} actions={override} response={response} />;
  }
  return (
    <FormTabsLayout
      form={form}
      labels={CREATE_LABELS}
      actions={override}
      tabs={tabsWithResponse({ id: 'own', label: 'Own' })}
    >
      <p>own content</p>
    </FormTabsLayout>
  );
}

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

const settle = () => act(async () => undefined);
const urls = () => host.requests().map((r) => r.url);
const selectedTab = () => screen.getByRole('tab', { selected: true });
const TAB_RULES = { first: 'own', afterRun: RESPONSE_TAB };

describe('a view built on the layer', () => {
  it.each<[string, Options, string[]]>([
    ['always, with empty fields', { runAtMount: 'always' }, [`${API}/item/`]],
    [
      'when the named initial value is given',
      { initial: { name: 'a b' }, runAtMount: ['name'] },
      [`${API}/item/a%20b`],
    ],
    [
      'not when one of the named values is missing',
      { initial: { name: 'a' }, runAtMount: ['name', 'note'] },
      [],
    ],
    ['not when the named value is empty', { initial: { name: '' }, runAtMount: ['name'] }, []],
    ['not without a rule', { initial: { name: 'a' } }, []],
  ])('runs at mount %s, once', async (_case, options, expected) => {
    render(
      <StrictMode>
        <TestView options={options} />
      </StrictMode>,
    );
    if (expected.length > 0) await screen.findByText('200');
    await settle();
    expect(urls()).toEqual(expected);
  });

  it('reads its initial values once, when it is created', () => {
    const { rerender } = render(<TestView options={{ initial: { name: 'first' } }} />);
    rerender(<TestView options={{ initial: { name: 'second' } }} />);
    expect(screen.getByLabelText('Name')).toHaveValue('first');
  });

  it('shows the busy label while a request runs and refuses a second submit meanwhile', async () => {
    const user = userEvent.setup();
    const release = host.holdReplies();
    render(<TestView />);
    await user.type(screen.getByLabelText('Name'), 'x{Enter}');
    const busy = await screen.findByRole('button', { name: 'Creating...' });
    expect(busy).toBeDisabled();
    await user.type(screen.getByLabelText('Name'), '{Enter}');
    await act(async () => release(500, '{}'));
    await screen.findByText('Request failed with status 500');
    expect(screen.getByRole('button', { name: 'Create' })).toBeEnabled();
    expect(urls()).toEqual([`${API}/item/x`]);
  });

  it('sends one request for two clicks in one instant, busy from the first click', async () => {
    const user = userEvent.setup();
    const release = host.holdReplies();
    render(<TestView />);
    await user.type(screen.getByLabelText('Name'), 'x');
    const button = screen.getByRole('button', { name: 'Create' });
    // Both clicks land before React renders again, and before the connection has been read.
    act(() => {
      button.click();
      button.click();
    });
    expect(screen.getByRole('button', { name: 'Creating...' })).toBeDisabled();
    await waitFor(() => expect(urls()).toEqual([`${API}/item/x`]));
    await act(async () => release(200, '{}'));
    await screen.findByText('200');
    expect(urls()).toEqual([`${API}/item/x`]);
  });

  it('sends nothing for an empty required field, but a field of blanks passes', async () => {
    const user = userEvent.setup();
    render(<TestView />);
    await user.click(screen.getByRole('button', { name: 'Create' }));
    await settle();
    expect(urls()).toEqual([]);
    await user.type(screen.getByLabelText('Name'), ' {Enter}');
    await screen.findByText('200');
    expect(urls()).toEqual([`${API}/item/%20`]);
  });

  it('without a CDR URL shows the refusal, sends nothing and keeps its tab', async () => {
    host.uninstall();
    host = installViewHost({ cdrUrl: '' });
    render(
      <TestView tabs options={{ tabs: TAB_RULES, initial: { name: 'a' }, runAtMount: ['name'] }} />,
    );
    expect(await screen.findByText(NO_CDR_URL_MESSAGE)).toBeInTheDocument();
    expect(selectedTab()).toHaveTextContent('Own');
    expect(host.requests()).toEqual([]);
  });

  it('runs its checks in order: the first refusal shows, moves to its tab and stops the rest', async () => {
    const user = userEvent.setup();
    const request = vi.fn(() => ({ method: 'GET', path: '/item' }));
    const later = vi.fn(() => null);
    const checks = [
      ({ note }: { note: string }) => (note === '' ? refuse('Add a note.', 'own') : null),
      ({ note }: { note: string }) => (note === 'bad' ? refuse('Not that note.') : null),
      later,
    ];
    render(<TestView tabs options={{ tabs: TAB_RULES, checks, request }} />);
    await user.click(screen.getByRole('tab', { name: 'Response' }));
    await user.type(screen.getByLabelText('Name'), 'n{Enter}');
    expect(await screen.findByText('Add a note.')).toBeInTheDocument();
    expect(selectedTab()).toHaveTextContent('Own');

    await user.click(screen.getByRole('tab', { name: 'Response' }));
    await user.type(screen.getByLabelText('Note'), 'bad{Enter}');
    expect(await screen.findByText('Not that note.')).toBeInTheDocument();
    expect(selectedTab()).toHaveTextContent('Response');
    expect(later).not.toHaveBeenCalled();
    expect(request).not.toHaveBeenCalled();

    await user.type(screen.getByLabelText('Note'), '!{Enter}');
    await screen.findByText('200');
    expect(screen.queryByText('Not that note.')).not.toBeInTheDocument();
    expect(later).toHaveBeenCalledWith({ name: 'n', note: 'bad!' });
    expect(host.requests()).toHaveLength(1);
  });

  it('moves to the response tab once a request is sent, whatever its status', async () => {
    const user = userEvent.setup();
    host.reply(404, '{}');
    const onRun = vi.fn();
    render(<TestView tabs options={{ tabs: TAB_RULES, onRun }} />);
    expect(screen.getByText('own content')).toBeInTheDocument();
    await user.type(screen.getByLabelText('Name'), 'x{Enter}');
    await screen.findByText('404');
    expect(selectedTab()).toHaveTextContent('Response');
    expect(onRun).toHaveBeenCalledWith(true, expect.objectContaining({ name: 'x' }));
  });

  it('submits from code with the given values at once, then shows them in the fields', async () => {
    const user = userEvent.setup();
    const release = host.holdReplies();
    render(<TestView />);
    await user.type(screen.getByLabelText('Name'), 'kept');
    await user.click(screen.getByRole('button', { name: 'Override' }));
    // Sent before the reply, and so before anything else renders the field.
    await waitFor(() => expect(urls()).toEqual([`${API}/item/kept?note=from+a+row`]));
    expect(screen.getByLabelText('Note')).toHaveValue('from a row');
    expect(screen.getByLabelText('Name')).toHaveValue('kept');
    await act(async () => release(200, '{}'));
  });

  it("hands the response panel the view's options", async () => {
    host.reply(200, JSON.stringify([{ name: 'a' }, { name: 'b' }]));
    render(
      <TestView
        options={{ runAtMount: 'always' }}
        response={{
          filterColumn: 'name',
          filterPlaceholder: 'Find a name',
          showDiagnostics: false,
        }}
      />,
    );
    expect(await screen.findByPlaceholderText('Find a name')).toBeInTheDocument();
    expect(screen.queryByText('Request Diagnostics')).not.toBeInTheDocument();
  });
});
