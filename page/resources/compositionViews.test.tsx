import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { API, BASIC_ALICE, installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { CreateCompositionView } from './CreateCompositionView';
import { GetCompositionAtTimeView } from './GetCompositionAtTimeView';
import { UpdateCompositionView } from './UpdateCompositionView';

const VERSION = '8849182c-82ad-4088-a07f-48ead4180515::cdr.example.org::3';
const LOADED = { _type: 'COMPOSITION', uid: { value: VERSION }, name: { value: 'Vitals' } };
const LOADED_TEXT = JSON.stringify(LOADED, null, 2);

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

const field = (label: RegExp | string) => screen.getByLabelText(label);
const editor = () => screen.getByPlaceholderText(/^Paste the/);
const tab = (name: string) => screen.getByRole('tab', { name });
const button = (name: string) => screen.getByRole('button', { name });
const sent = () => host.requests().map((r) => [r.method, r.url, r.headers, r.body]);

type User = ReturnType<typeof userEvent.setup>;

/** Puts a text into a field the way a paste does: one change, not one per key. */
async function fill(user: User, element: HTMLElement, text: string) {
  await user.click(element);
  await user.paste(text);
}

const paste = (user: User, text: string) => fill(user, editor(), text);

/** The two ids and a preceding version uid, as a user fills them before "Load current". */
async function fillLoadFields(user: User) {
  await fill(user, field('EHR Id'), 'e1');
  await fill(user, field('Composition Uid'), 'c1');
  await fill(user, field(/^Preceding version uid/), 'kept');
}

describe('GetCompositionAtTimeView', () => {
  it('opens at FLAT among the four formats and runs at once with both ids', async () => {
    render(<GetCompositionAtTimeView initialEhrId="e1" initialCompositionUid="c 1" />);
    expect(
      [...(field('Composition Format') as HTMLSelectElement).options].map((o) => o.value),
    ).toEqual(['JSON', 'XML', 'FLAT', 'STRUCTURED']);
    expect(field('Composition Format')).toHaveValue('FLAT');
    await screen.findByText('200');
    expect(sent()).toEqual([
      [
        'GET',
        `${API}/ehr/e1/composition/c%201?format=FLAT`,
        { Accept: 'application/json', Authorization: BASIC_ALICE },
        undefined,
      ],
    ]);
  });

  it('waits when only the EHR id is given', async () => {
    render(<GetCompositionAtTimeView initialEhrId="e1" />);
    await act(async () => undefined);
    expect(sent()).toEqual([]);
  });
});

describe('CreateCompositionView', () => {
  it('reports an empty editor first and shows it, then a missing template id', async () => {
    const user = userEvent.setup();
    render(<CreateCompositionView />);
    await fill(user, field('EHR Id'), 'e1');
    await user.selectOptions(field('Composition Format'), 'FLAT');
    await user.click(tab('Response'));
    await user.click(button('Create'));
    await screen.findByText('Paste a composition or choose a file before submitting.');
    expect(tab('Composition')).toHaveAttribute('aria-selected', 'true');

    await paste(user, '{"a": 1}');
    await user.click(button('Create'));
    await screen.findByText('Template Id is required for FLAT and STRUCTURED format.');
    expect(tab('Composition')).toHaveAttribute('aria-selected', 'true');
    expect(sent()).toEqual([]);
  });

  it('sends the body as typed with the template id and format, then shows the response', async () => {
    const user = userEvent.setup();
    host.reply(201, LOADED_TEXT);
    render(<CreateCompositionView />);
    expect(field(/^Template Id/)).toHaveAttribute('placeholder', 'e.g. vital_signs.v1');
    await fill(user, field('EHR Id'), 'e1');
    await fill(user, field(/^Template Id/), ' vital_signs.v1 ');
    await user.selectOptions(field('Composition Format'), 'FLAT');
    await paste(user, ' {"a": 1}\n');
    await user.click(button('Create'));
    await screen.findByText('201');
    expect(sent()).toEqual([
      [
        'POST',
        `${API}/ehr/e1/composition?templateId=vital_signs.v1&format=FLAT`,
        {
          Accept: 'application/json',
          'Content-Type': 'application/json',
          Prefer: 'return=representation',
          Authorization: BASIC_ALICE,
        },
        ' {"a": 1}\n',
      ],
    ]);
    expect(tab('Response')).toHaveAttribute('aria-selected', 'true');
  });

  it.each([
    ['FLAT', '{"a": ', 'Could not format: the content is not valid JSON.', '{"a": '],
    ['XML', '<a><b/></a>', null, '<a>\n  <b/>\n</a>'],
  ])('formats %s content with its own formatter', async (format, text, error, after) => {
    const user = userEvent.setup();
    render(<CreateCompositionView />);
    await user.selectOptions(field('Composition Format'), format);
    await paste(user, text);
    await user.click(button('Format'));
    expect(editor()).toHaveValue(after);
    if (error) expect(screen.getByText(error)).toBeInTheDocument();
  });
});

describe('UpdateCompositionView', () => {
  it('loads the current version at once when opened with both ids, and waits to update', async () => {
    host.reply(200, JSON.stringify(LOADED));
    render(<UpdateCompositionView initialEhrId="e1" initialCompositionUid="c1" />);
    await waitFor(() => expect(editor()).toHaveValue(LOADED_TEXT));
    expect(field(/^Preceding version uid/)).toHaveValue(VERSION);
    expect(sent()).toEqual([
      [
        'GET',
        `${API}/ehr/e1/composition/c1`,
        { Accept: 'application/json', Authorization: BASIC_ALICE },
        undefined,
      ],
    ]);
  });

  it('takes a loaded version as JSON and names it in If-Match', async () => {
    const user = userEvent.setup();
    host.reply(200, JSON.stringify(LOADED));
    render(<UpdateCompositionView />);
    expect(button('Load current')).toBeDisabled();
    await fill(user, field('EHR Id'), 'e1');
    await fill(user, field('Composition Uid'), 'c1');
    await user.selectOptions(field('Composition Format'), 'XML');
    await user.click(tab('Response'));
    await user.click(button('Load current'));
    await waitFor(() => expect(tab('Composition')).toHaveAttribute('aria-selected', 'true'));
    expect(editor()).toHaveValue(LOADED_TEXT);
    expect(field('Composition Format')).toHaveValue('JSON');
    expect(field(/^Preceding version uid/)).toHaveValue(VERSION);

    await user.click(button('Update'));
    await screen.findByText('200');
    expect(sent()[1]).toEqual([
      'PUT',
      `${API}/ehr/e1/composition/c1?format=JSON`,
      {
        Accept: 'application/json',
        'Content-Type': 'application/json',
        'If-Match': VERSION,
        Prefer: 'return=representation',
        Authorization: BASIC_ALICE,
      },
      LOADED_TEXT,
    ]);
  });

  it.each([
    {
      what: 'a load fails',
      reply: () => host.reply(404, '{"message":"not found"}'),
      line: 'Request failed with status 404',
    },
    {
      what: 'the version is too large to edit',
      // Past the reply bound the host keeps the body aside and the reply names it.
      reply: () =>
        host.on('api_request', () => ({
          status: 200,
          headers: { 'content-type': 'application/json' },
          body: '',
          keptBody: { id: 'a'.repeat(32), bytes: 70 * 1024 * 1024 + 1 },
        })),
      line: 'The composition is too large to load into the editor (71 MB, more than the 64 MB this program shows).',
    },
  ])(
    'leaves everything as it was when $what, and says so under the button',
    async ({ reply, line }) => {
      const user = userEvent.setup();
      reply();
      render(<UpdateCompositionView />);
      await fillLoadFields(user);
      await paste(user, 'typed');
      await user.click(button('Load current'));
      const said = await screen.findByText(line);
      expect(said.previousElementSibling).toBe(button('Load current'));
      expect(editor()).toHaveValue('typed');
      expect(field(/^Preceding version uid/)).toHaveValue('kept');
    },
  );

  it('fills the editor with a loaded text that is no JSON, keeping the preceding uid', async () => {
    const user = userEvent.setup();
    host.reply(200, 'plain words');
    render(<UpdateCompositionView />);
    await fillLoadFields(user);
    await user.click(button('Load current'));
    await waitFor(() => expect(editor()).toHaveValue('plain words'));
    expect(field(/^Preceding version uid/)).toHaveValue('kept');
  });

  it('gives a loaded text the line ends the editor shows, and sends it with them', async () => {
    const user = userEvent.setup();
    host.reply(200, 'plain\rwords\r\nend');
    render(<UpdateCompositionView />);
    await fillLoadFields(user);
    await user.click(button('Load current'));
    await waitFor(() => expect(editor()).toHaveValue('plain\nwords\nend'));
    // The coloured layer draws the lines the text area shows.
    const layer = screen.getByTestId('code-editor-highlight');
    expect([...layer.querySelectorAll('[data-line-index]')].map((l) => l.textContent)).toEqual([
      'plain',
      'words',
      'end',
    ]);
    await user.click(button('Update'));
    await screen.findByText('200');
    expect(host.requests()[1]?.body).toBe('plain\nwords\nend');
  });

  it('refuses to load ids of blanks, and names a missing preceding uid before an empty editor', async () => {
    const user = userEvent.setup();
    render(<UpdateCompositionView initialEhrId=" " initialCompositionUid=" " />);
    await screen.findByText('Enter EHR Id and Composition Uid before loading.');
    expect(button('Load current')).toBeDisabled();

    await fill(user, field(/^Preceding version uid/), '  ');
    await user.click(button('Update'));
    await screen.findByText(
      'Preceding version uid (If-Match) is required. Use "Load current" to fetch it automatically.',
    );
    expect(sent()).toEqual([]);
  });
});
