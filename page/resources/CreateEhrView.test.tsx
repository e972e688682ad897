import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { CreateEhrView } from './CreateEhrView';
import { CreateEhrWithIdView } from './CreateEhrWithIdView';
import { API, BASIC_ALICE, installViewHost, type ViewTestHost } from '../test/viewTestKit';

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

const editorBox = () => screen.getByPlaceholderText(/^Paste an EHR_STATUS here/);
const tab = (name: string) => screen.getByRole('tab', { name });

/** Puts text into the editor without typing it key by key (braces are keys to user-event). */
async function paste(user: ReturnType<typeof userEvent.setup>, text: string) {
  await user.click(editorBox());
  await user.paste(text);
}

describe('CreateEhrView', () => {
  it('heads its editor with the note and offers JSON and XML files', () => {
    render(<CreateEhrView />);
    expect(screen.getByRole('heading')).toHaveTextContent(
      'EHR_STATUS (optional — leave empty for a default EHR_STATUS)',
    );
    expect(screen.getByTestId('editor-file-input')).toHaveAttribute(
      'accept',
      '.json,.xml,application/json,application/xml,text/xml',
    );
    expect(tab('EHR_STATUS')).toHaveAttribute('aria-selected', 'true');
  });

  it.each([
    ['an empty editor', ''],
    ['blanks only', '  \n\t '],
  ])('with %s posts no Content-Type and no body, then shows the response', async (_case, text) => {
    const user = userEvent.setup();
    host.reply(201, '{"ehr_id":{"value":"new"}}');
    render(<CreateEhrView />);
    if (text) await paste(user, text);
    await user.click(screen.getByRole('button', { name: 'Create' }));
    await screen.findByText('201');
    expect(host.requests()).toEqual([
      {
        method: 'POST',
        url: `${API}/ehr`,
        headers: {
          Accept: 'application/json',
          Prefer: 'return=representation',
          Authorization: BASIC_ALICE,
        },
      },
    ]);
    expect(tab('Response')).toHaveAttribute('aria-selected', 'true');
  });

  it('sends an XML EHR_STATUS trimmed with its content type, highlighted as XML', async () => {
    const user = userEvent.setup();
    render(<CreateEhrView />);
    await user.selectOptions(screen.getByLabelText('EHR_STATUS Format'), 'XML');
    await paste(user, '\n  <ehr_status><is_queryable>true</is_queryable></ehr_status>\n');
    expect(screen.getByTestId('code-editor-highlight').innerHTML).toContain('<span');
    await user.click(screen.getByRole('button', { name: 'Create' }));
    await screen.findByText('200');
    const [sent] = host.requests();
    expect(sent?.headers).toEqual({
      Accept: 'application/xml',
      'Content-Type': 'application/xml',
      Prefer: 'return=representation',
      Authorization: BASIC_ALICE,
    });
    expect(sent?.body).toBe('<ehr_status><is_queryable>true</is_queryable></ehr_status>');
  });
});

describe('CreateEhrWithIdView', () => {
  it('puts the trimmed id into the path', async () => {
    const user = userEvent.setup();
    host.reply(201, '{}');
    render(<CreateEhrWithIdView />);
    await user.type(screen.getByLabelText('EHR Id'), '  id with/slash  ');
    await user.click(screen.getByRole('button', { name: 'Create' }));
    await screen.findByText('201');
    expect(host.requests().map((r) => [r.method, r.url, r.body])).toEqual([
      ['PUT', `${API}/ehr/id%20with%2Fslash`, undefined],
    ]);
  });

  it('switches to the response also when the server refuses, with the error in the form', async () => {
    const user = userEvent.setup();
    host.reply(409, '{"message":"EHR exists"}');
    render(<CreateEhrWithIdView />);
    await user.type(screen.getByLabelText('EHR Id'), 'taken{Enter}');
    await screen.findByText('409');
    expect(screen.getByText('Request failed with status 409')).toBeInTheDocument();
    expect(tab('Response')).toHaveAttribute('aria-selected', 'true');
    await user.click(tab('EHR_STATUS'));
    await waitFor(() => expect(editorBox()).toHaveValue(''));
  });
});
