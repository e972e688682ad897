import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { AQL_DOCUMENT } from './documentKinds';
import { EditorCardLayout } from './EditorCardLayout';
import { RESPONSE_TAB } from './resultTabs';
import { RUN_QUERY_LABELS } from './submitLabels';
import { useDocumentForm } from './useDocumentForm';
import { refuse } from './useViewForm';

const TABS = [
  { id: RESPONSE_TAB, label: 'Result' },
  { id: 'own', label: 'Own' },
];

// A view whose form is its editor, made of the layer's pieces.
function NoteView(props: { initialContent?: string; runAtMount?: 'always' }) {
  const form = useDocumentForm({
    fields: {},
    ...props,
    tabs: { first: RESPONSE_TAB },
    checks: [(_, note) => (note.trim() === '' ? refuse('Write a note.', 'own') : null)],
    request: (_, note) => ({ method: 'POST', path: '/note', body: note }),
  });
  return (
    <EditorCardLayout
      form={form}
      labels={RUN_QUERY_LABELS}
      title="Note"
      placeholder="Write here"
      format={AQL_DOCUMENT}
      toolbar={<span>tools</span>}
      side={<aside>side panel</aside>}
      tabs={TABS}
    >
      <p>own content</p>
    </EditorCardLayout>
  );
}

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

const editor = () => screen.getByPlaceholderText('Write here');
const bodies = () => host.requests().map((r) => r.body);

describe('a form that owns its editor', () => {
  it("checks and sends the editor's text as it stands, busy while the request runs", async () => {
    const user = userEvent.setup();
    render(<NoteView />);
    expect(screen.getByText('tools')).toBeInTheDocument();
    expect(screen.getByText('side panel')).toBeInTheDocument();

    await user.type(editor(), '  ');
    await user.click(screen.getByRole('button', { name: 'Run Query' }));
    expect(screen.getByText('Write a note.')).toBeInTheDocument();
    expect(screen.getByText('own content')).toBeInTheDocument();
    expect(bodies()).toEqual([]);

    const release = host.holdReplies();
    await user.type(editor(), 'hello');
    await user.click(screen.getByRole('button', { name: 'Run Query' }));
    expect(await screen.findByRole('button', { name: 'Running...' })).toBeDisabled();
    expect(bodies()).toEqual(['  hello']);
    release(200, '{"saved": true}');
    expect(await screen.findByRole('button', { name: 'Run Query' })).toBeEnabled();
    await user.click(screen.getByRole('tab', { name: 'Result' }));
    expect(await screen.findByText('200')).toBeInTheDocument();
  });

  it('starts with its initial text, and runs it once at mount when asked', async () => {
    render(
      <StrictMode>
        <NoteView initialContent="first" runAtMount="always" />
      </StrictMode>,
    );
    expect(editor()).toHaveValue('first');
    await waitFor(() => expect(bodies()).toEqual(['first']));
  });
});
