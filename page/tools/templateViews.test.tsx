import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { API, BASIC_ALICE, installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { ExampleCompositionView } from './ExampleCompositionView';
import { GetTemplateView } from './GetTemplateView';
import { ListTemplatesView } from './ListTemplatesView';
import { JSON_TEMPLATE_MESSAGE } from './templateRequests';
import { UploadTemplateView } from './UploadTemplateView';

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => {
  host.uninstall();
  vi.restoreAllMocks();
});

/** The names the response panel hands to the web view's download. */
function captureDownloads(): string[] {
  const names: string[] = [];
  URL.createObjectURL = vi.fn(() => 'blob:vintrel/t');
  URL.revokeObjectURL = vi.fn();
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
    this: HTMLAnchorElement,
  ) {
    names.push(this.download);
  });
  return names;
}

const TEMPLATES = `${API}/definition/template/adl1.4`;
const XML_FILE = (text: string, name = 'bp.xml') => new File([text], name, { type: 'text/xml' });

describe('ListTemplatesView', () => {
  it('lists at mount and opens a row by double-click, also a row without id', async () => {
    host.reply(200, JSON.stringify([{ template_id: 'vital.v1' }, { concept: 'no id' }]));
    const onViewTemplate = vi.fn();
    render(
      <StrictMode>
        <ListTemplatesView onViewTemplate={onViewTemplate} />
      </StrictMode>,
    );
    fireEvent.doubleClick(await screen.findByText('vital.v1'));
    fireEvent.doubleClick(screen.getByText('no id'));
    expect(onViewTemplate.mock.calls).toEqual([['vital.v1'], ['']]);
    expect(host.requests()).toEqual([
      {
        method: 'GET',
        url: TEMPLATES,
        headers: { Accept: 'application/json', Authorization: BASIC_ALICE },
      },
    ]);
  });
});

describe('UploadTemplateView', () => {
  const textArea = () => screen.getByLabelText('Template XML');
  const chooser = () => document.querySelector<HTMLInputElement>('input[type=file]')!;

  it('refuses pasted JSON and empty text and sends nothing', async () => {
    const user = userEvent.setup();
    render(<UploadTemplateView />);
    fireEvent.submit(textArea().closest('form')!);
    expect(
      await screen.findByText('Paste template XML or choose a file before submitting.'),
    ).toBeInTheDocument();
    fireEvent.change(textArea(), { target: { value: '  {"id": 1}' } });
    await user.click(screen.getByRole('button', { name: 'Upload' }));
    expect(await screen.findByText(JSON_TEMPLATE_MESSAGE)).toBeInTheDocument();
    expect(host.requests()).toEqual([]);
  });

  it('refuses a chosen JSON file and keeps its text', async () => {
    const user = userEvent.setup({ applyAccept: false });
    render(<UploadTemplateView />);
    fireEvent.change(textArea(), { target: { value: '<kept/>' } });
    await user.upload(chooser(), new File(['[{"a": 1}]'], 't.json', { type: 'application/json' }));
    expect(await screen.findByText(JSON_TEMPLATE_MESSAGE)).toBeInTheDocument();
    expect(textArea()).toHaveValue('<kept/>');
    expect(chooser()).toHaveAttribute('accept', '.xml,application/xml,text/xml');
  });

  it('uploads a chosen file untrimmed as XML; typing forgets the file name', async () => {
    const user = userEvent.setup();
    host.reply(201, '<template/>');
    render(<UploadTemplateView />);
    await user.upload(chooser(), XML_FILE('\n<template>bp</template>\n'));
    expect(await screen.findByText('Loaded bp.xml')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Upload' }));
    await screen.findByText('201');
    expect(host.requests()).toEqual([
      {
        method: 'POST',
        url: TEMPLATES,
        headers: {
          Accept: 'application/xml',
          'Content-Type': 'application/xml',
          Prefer: 'return=representation',
          Authorization: BASIC_ALICE,
        },
        body: '\n<template>bp</template>\n',
      },
    ]);
    await user.type(textArea(), ' ');
    expect(screen.queryByText('Loaded bp.xml')).toBeNull();
  });
});

describe('GetTemplateView', () => {
  it('runs at mount with the id as given and names the download after the field as it stands', async () => {
    const names = captureDownloads();
    host.reply(200, '<template><id>x</id></template>');
    render(
      <StrictMode>
        <GetTemplateView initialTemplateId="Blood Pressure " />
      </StrictMode>,
    );
    await screen.findByText('200');
    expect(host.requests().map((r) => r.url)).toEqual([`${TEMPLATES}/Blood%20Pressure%20`]);
    fireEvent.click(screen.getByRole('button', { name: 'Download' }));
    fireEvent.change(screen.getByLabelText('Template Id'), { target: { value: '..' } });
    fireEvent.click(screen.getByRole('button', { name: /Download/ }));
    expect(names).toEqual(['Blood_Pressure.xml', 'template.xml']);
  });

  it('sends nothing at mount without an id and asks with the chosen Accept type', async () => {
    const user = userEvent.setup();
    render(<GetTemplateView />);
    await act(async () => undefined);
    expect(host.requests()).toEqual([]);
    await user.type(screen.getByLabelText('Template Id'), 'vital');
    await user.selectOptions(screen.getByLabelText('Accept Header'), 'application/xml');
    await user.click(screen.getByRole('button', { name: 'Submit' }));
    await screen.findByText('200');
    expect(host.requests()[0]?.headers.Accept).toBe('application/xml');
  });
});

describe('ExampleCompositionView', () => {
  it('asks in JSON at mount, then in the chosen format; the download follows the select', async () => {
    const user = userEvent.setup();
    const names = captureDownloads();
    host.reply(200, '{"a": 1}');
    render(<ExampleCompositionView initialTemplateId="vital" />);
    await screen.findByText('200');
    await user.selectOptions(screen.getByLabelText('Composition Format'), 'FLAT');
    await user.click(screen.getByRole('button', { name: 'Submit' }));
    await waitFor(() => expect(host.requests()[1]).toBeDefined());
    await screen.findByText('200');
    fireEvent.click(screen.getByRole('button', { name: 'Download' }));
    await user.selectOptions(screen.getByLabelText('Composition Format'), 'XML');
    fireEvent.click(screen.getByRole('button', { name: /Download/ }));
    expect(host.requests().map((r) => [r.url, r.headers.Accept])).toEqual([
      [`${TEMPLATES}/vital/example?format=JSON`, 'application/json'],
      [`${TEMPLATES}/vital/example?format=FLAT`, 'application/json'],
    ]);
    expect(names).toEqual(['vital_example.json', 'vital_example.xml']);
  });
});
