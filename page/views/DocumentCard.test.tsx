import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { formatAql } from '../components/formatters';
import { installViewHost, type ViewTestHost } from '../test/viewTestKit';
import {
  AQL_DOCUMENT,
  DOCUMENT_TABS,
  JSON_DOCUMENT,
  XML_DOCUMENT,
  type DocumentKind,
} from './documentKinds';
import { DocumentLayout } from './DocumentLayout';
import { selectField } from './fieldKinds';
import { fileTooLargeMessage, MAX_EDITOR_FILE_BYTES } from './readTextFile';
import { CREATE_LABELS } from './submitLabels';
import { useDocumentForm } from './useDocumentForm';

// A document view made of the layer's pieces, its format chosen in a field.
const KIND: DocumentKind = {
  tabLabel: 'Draft',
  cardLabel: { text: 'Draft text', note: '(optional)' },
  placeholder: 'Paste a draft here',
  fileTypes: '.json,.aql,application/json',
};
const FORMATS = { JSON: JSON_DOCUMENT, XML: XML_DOCUMENT, AQL: AQL_DOCUMENT };
const FIELDS = { format: selectField('Format of the draft', ['JSON', 'XML', 'AQL']) };

function DraftView() {
  const form = useDocumentForm({
    fields: FIELDS,
    tabs: DOCUMENT_TABS,
    request: (_, draft) => ({ method: 'POST', path: '/draft', body: draft }),
  });
  const format = FORMATS[form.values.format as keyof typeof FORMATS];
  return <DocumentLayout form={form} labels={CREATE_LABELS} kind={KIND} format={format} />;
}

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

const editorBox = () => screen.getByPlaceholderText('Paste a draft here');
const button = (name: string) => screen.getByRole('button', { name });
const fileInput = () => screen.getByTestId('editor-file-input') as HTMLInputElement;

function setup() {
  const user = userEvent.setup();
  render(<DraftView />);
  return user;
}

describe('the document editor', () => {
  it('names its tab and card, and offers the file kinds of its kind', () => {
    setup();
    expect(screen.getByRole('tab', { selected: true })).toHaveTextContent('Draft');
    expect(screen.getByRole('heading')).toHaveTextContent('Draft text (optional)');
    expect(fileInput()).toHaveAttribute('accept', '.json,.aql,application/json');
  });

  it('formats in the current format, and keeps text that is no JSON with a message', async () => {
    const user = setup();
    expect(button('Format')).toBeDisabled();
    await user.click(editorBox());
    await user.paste('  {"a":[1]}  ');
    await user.click(button('Format'));
    expect(editorBox()).toHaveValue('{\n  "a": [\n    1\n  ]\n}');

    await user.clear(editorBox());
    await user.paste('{"a":');
    await user.click(button('Format'));
    expect(
      screen.getByText('Could not format: the content is not valid JSON.'),
    ).toBeInTheDocument();
    expect(editorBox()).toHaveValue('{"a":');

    await user.clear(editorBox());
    await user.paste('<a><b>1</b></a>');
    await user.selectOptions(screen.getByLabelText('Format of the draft'), 'XML');
    await user.click(button('Format'));
    expect(editorBox()).toHaveValue('<a>\n  <b>1</b>\n</a>');
    expect(screen.queryByText(/Could not format/)).not.toBeInTheDocument();

    await user.clear(editorBox());
    await user.paste(' select e/ehr_id/value from EHR e where e/ehr_id/value = $id ');
    await user.selectOptions(screen.getByLabelText('Format of the draft'), 'AQL');
    await user.click(button('Format'));
    expect(editorBox()).toHaveValue(
      formatAql('select e/ehr_id/value from EHR e where e/ehr_id/value = $id'),
    );
    expect(editorBox()).not.toHaveValue(
      'select e/ehr_id/value from EHR e where e/ehr_id/value = $id',
    );
  });

  it('disables Format for blanks and Clear while there is nothing to clear', async () => {
    const user = setup();
    expect(button('Clear')).toBeDisabled();
    await user.type(editorBox(), '   ');
    expect(button('Format')).toBeDisabled();
    expect(button('Clear')).toBeEnabled();
  });

  it('loads a chosen file, names it, and forgets the name when typed into or cleared', async () => {
    const user = setup();
    const click = vi.spyOn(fileInput(), 'click');
    await user.click(button('Choose file...'));
    expect(click).toHaveBeenCalled();

    const file = new File(['{"x":1}'], 'status.json', { type: 'application/json' });
    await user.upload(fileInput(), file);
    await waitFor(() => expect(editorBox()).toHaveValue('{"x":1}'));
    expect(screen.getByText('Loaded status.json')).toBeInTheDocument();
    expect(fileInput().value).toBe('');

    await user.type(editorBox(), ' ');
    expect(screen.queryByText('Loaded status.json')).not.toBeInTheDocument();

    // The input was emptied, so the same file can be chosen again.
    await user.upload(fileInput(), file);
    await screen.findByText('Loaded status.json');
    expect(editorBox()).toHaveValue('{"x":1}');
    await user.click(button('Clear'));
    expect(editorBox()).toHaveValue('');
    expect(screen.queryByText(/^Loaded/)).not.toBeInTheDocument();
  });

  it('keeps Clear enabled for an empty file it has loaded', async () => {
    const user = setup();
    await user.upload(fileInput(), new File([''], 'empty.json', { type: 'application/json' }));
    await screen.findByText('Loaded empty.json');
    expect(button('Clear')).toBeEnabled();
  });

  it('refuses a file over 20 MB with a message and leaves the editor as it was', async () => {
    const user = setup();
    await user.type(editorBox(), 'kept');
    const big = new File(['{}'], 'huge.json', { type: 'application/json' });
    Object.defineProperty(big, 'size', { value: MAX_EDITOR_FILE_BYTES + 1 });
    const text = vi.spyOn(big, 'text');
    fireEvent.change(fileInput(), { target: { files: [big] } });
    expect(await screen.findByText(fileTooLargeMessage('huge.json'))).toBeInTheDocument();
    expect(text).not.toHaveBeenCalled();
    expect(editorBox()).toHaveValue('kept');
    expect(screen.queryByText(/^Loaded/)).not.toBeInTheDocument();
  });

  it('reports a file it cannot read and keeps what the editor held', async () => {
    const user = setup();
    await user.type(editorBox(), 'kept');
    const broken = new File(['x'], 'broken.json', { type: 'application/json' });
    vi.spyOn(broken, 'text').mockRejectedValue(new Error('permission denied'));
    fireEvent.change(fileInput(), { target: { files: [broken] } });
    expect(
      await screen.findByText('Could not read the file "broken.json": permission denied'),
    ).toBeInTheDocument();
    expect(editorBox()).toHaveValue('kept');
  });

  it('keeps its content across the tabs', async () => {
    const user = setup();
    await user.type(editorBox(), 'draft');
    await user.click(screen.getByRole('tab', { name: 'Response' }));
    expect(screen.getByText('No response yet.')).toBeInTheDocument();
    await user.click(screen.getByRole('tab', { name: 'Draft' }));
    expect(editorBox()).toHaveValue('draft');
  });
});
