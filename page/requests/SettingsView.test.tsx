import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeHost, type FakeHost } from '../test/fakeHost';
import { CONNECTIONS_KEY } from './connectionStore';
import { URL_HOLDS_CREDENTIALS, URL_NOT_HTTP, USERNAME_HOLDS_COLON } from './settingsValidation';
import { SettingsView } from './SettingsView';

const seal = (plain: string) => `sealed:${Buffer.from(plain).toString('base64')}`;
let host: FakeHost;

beforeEach(() => {
  localStorage.clear();
  host = installFakeHost();
  host.on('protect_secret', (args) => seal(String(args.plain)));
  host.on('unprotect_secret', (args) => {
    const match = /^sealed:(.+)$/.exec(String(args.sealed));
    if (!match?.[1]) throw 'The secret cannot be opened with this user key';
    return Buffer.from(match[1], 'base64').toString();
  });
});
afterEach(() => {
  cleanup();
  host.uninstall();
});

interface StoredConnection {
  id: string;
  name: string;
  cdrUrl: string;
  authType?: string;
  username?: string;
  password?: string;
  protectedPassword?: string;
}
const store = (connections: StoredConnection[], activeId: string | null) =>
  localStorage.setItem(CONNECTIONS_KEY, JSON.stringify({ connections, activeId }));
const stored = () =>
  JSON.parse(localStorage.getItem(CONNECTIONS_KEY) ?? 'null') as {
    connections: StoredConnection[];
    activeId: string | null;
  } | null;

const conn = (id: string, name = `Server ${id}`): StoredConnection => ({
  id,
  name,
  cdrUrl: `http://127.0.0.1:8080/${id}`,
  authType: 'basic',
  username: '',
  password: '',
});

const entry = (name: string) => screen.getByText(name).closest('button') as HTMLElement;
const field = (label: string) => screen.getByLabelText(label, { selector: 'input' });

async function fillNew(user: ReturnType<typeof userEvent.setup>, values: Record<string, string>) {
  await user.click(screen.getByRole('button', { name: 'Add connection' }));
  await user.clear(field('Name'));
  for (const [label, value] of Object.entries(values)) {
    await user.click(field(label));
    await user.paste(value);
  }
}

// Rendering under a busy parallel run can be slow; the steps themselves are short.
describe('Settings view', { timeout: 30_000 }, () => {
  it('with nothing stored shows both empty texts', async () => {
    render(<SettingsView />);
    expect(await screen.findByText('No connections yet.')).toBeInTheDocument();
    expect(screen.getByText('Add a connection to get started.')).toBeInTheDocument();
  });

  it('makes the first saved connection active and appends the next one inactive', async () => {
    const user = userEvent.setup();
    render(<SettingsView />);
    await screen.findByText('No connections yet.');
    await fillNew(user, {
      Name: 'Local',
      'CDR URL': 'http://127.0.0.1:9000',
      Username: 'alice',
      Password: 'pw',
    });
    expect(screen.getByRole('heading', { name: 'New connection' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Delete/ })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Save Connection' }));
    expect(await screen.findByText('Saved')).toBeInTheDocument();
    expect(within(entry('Local')).getByText('Active')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Set as Active' })).toBeNull();
    expect(localStorage.getItem(CONNECTIONS_KEY)).not.toContain('"pw"');

    await fillNew(user, { Name: 'Other', 'CDR URL': 'https://cdr.test' });
    expect(screen.queryByText('Saved')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Save Connection' }));
    await screen.findByText('Saved');
    expect(stored()?.connections.map((c) => c.name)).toEqual(['Local', 'Other']);
    expect(within(entry('Other')).queryByText('Active')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Set as Active' }));
    await waitFor(() => expect(within(entry('Other')).getByText('Active')).toBeInTheDocument());
    expect(stored()?.activeId).toBe(stored()?.connections[1]?.id);
  });

  it('edits the first connection when none is active and shows the fallbacks for empty members', async () => {
    store([{ ...conn('a'), cdrUrl: '' }, conn('b', '')], null);
    render(<SettingsView />);
    expect(await screen.findByText('No URL set')).toBeInTheDocument();
    expect(screen.getByText('Untitled connection')).toBeInTheDocument();
    expect(field('Name')).toHaveValue('Server a');
  });

  it('double-click on an entry edits and activates it, dropping unsaved changes', async () => {
    const user = userEvent.setup();
    store([conn('a'), conn('b')], 'a');
    render(<SettingsView />);
    await waitFor(() => expect(field('Name')).toHaveValue('Server a'));
    await user.click(field('Name'));
    await user.paste(' edited');
    await user.dblClick(entry('Server b'));
    expect(field('Name')).toHaveValue('Server b');
    await waitFor(() => expect(stored()?.activeId).toBe('b'));
    expect(within(entry('Server b')).getByText('Active')).toBeInTheDocument();
    expect(stored()?.connections[0]?.name).toBe('Server a');
  });

  it('deleting the active connection activates and edits the first remaining one', async () => {
    const user = userEvent.setup();
    store([conn('a'), conn('b'), conn('c')], 'b');
    render(<SettingsView />);
    await waitFor(() => expect(field('Name')).toHaveValue('Server b'));
    await user.clear(field('Name'));
    await user.paste('Renamed');
    await user.click(screen.getByRole('button', { name: 'Delete' }));
    const dialog = screen.getByRole('alertdialog', { name: 'Delete this connection?' });
    expect(dialog).toHaveTextContent(
      'This will permanently delete Renamed. This cannot be undone.',
    );
    await user.click(within(dialog).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(stored()).toMatchObject({ activeId: 'a', connections: [{ id: 'a' }, { id: 'c' }] });
    expect(field('Name')).toHaveValue('Server a');
    expect(within(entry('Server a')).getByText('Active')).toBeInTheDocument();
  });

  it.each([
    [
      'an address with a user name and password',
      'http://bob:secret@127.0.0.1:9000',
      'bob',
      URL_HOLDS_CREDENTIALS,
    ],
    ['an address that is not http', 'ftp://127.0.0.1/', 'bob', URL_NOT_HTTP],
    ['a user name holding a colon', 'http://127.0.0.1:9000', 'bob:x', USERNAME_HOLDS_COLON],
  ])('refuses %s with a message and stores nothing', async (_case, url, username, message) => {
    const user = userEvent.setup();
    render(<SettingsView />);
    await screen.findByText('No connections yet.');
    await fillNew(user, { Name: 'Bad', 'CDR URL': url, Username: username });
    await user.click(screen.getByRole('button', { name: 'Save Connection' }));
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(stored()).toBeNull();
    expect(field('CDR URL')).toHaveValue(url);
  });

  it('asks again for a password that cannot be unlocked and keeps it until one is typed', async () => {
    const user = userEvent.setup();
    store(
      [
        {
          ...conn('a'),
          username: 'alice',
          password: undefined,
          protectedPassword: 'foreign-key-blob',
        },
      ],
      'a',
    );
    render(<SettingsView />);
    expect(
      await screen.findByText(
        'The stored password could not be unlocked on this device. Enter it again and save.',
      ),
    ).toBeInTheDocument();
    expect(field('Password')).toHaveValue('');
    await user.click(screen.getByRole('button', { name: 'Save Connection' }));
    await screen.findByText('Saved');
    expect(stored()?.connections[0]?.protectedPassword).toBe('foreign-key-blob');
    await user.click(field('Password'));
    await user.paste('fresh');
    expect(screen.queryByText(/could not be unlocked/)).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Save Connection' }));
    await screen.findByText('Saved');
    expect(stored()?.connections[0]?.protectedPassword).toBe(seal('fresh'));
  });
});
