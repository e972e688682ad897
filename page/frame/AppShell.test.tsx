import { act, cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { APP_VERSION } from '../requests/version';
import { installFakeHost, type FakeHost } from '../test/fakeHost';
import { AppShell } from './AppShell';
import { ErrorBoundary } from './ErrorBoundary';
import * as views from './views';

let host: FakeHost;

beforeEach(() => {
  localStorage.clear();
  host = installFakeHost();
  host.on('plugin:opener|open_url', () => null);
});
afterEach(() => {
  cleanup();
  host.uninstall();
  vi.restoreAllMocks();
});

function renderShell() {
  const user = userEvent.setup();
  render(
    <ErrorBoundary>
      <AppShell />
    </ErrorBoundary>,
  );
  const nav = screen.getByRole('navigation', { name: 'Main navigation' });
  const select = (label: string) => user.click(within(nav).getByText(label));
  const back = () => user.click(screen.getByRole('button', { name: 'Go back' }));
  const title = () => screen.getByRole('heading', { level: 1 }).textContent;
  const crumb = () => screen.getByRole('navigation', { name: 'Breadcrumb' }).textContent;
  return { user, nav, select, back, title, crumb };
}

// Rendering under a busy parallel run can be slow; the steps themselves are short.
describe('application shell', { timeout: 30_000 }, () => {
  it('starts at the Dashboard with nothing to go back to', () => {
    const { title, crumb } = renderShell();
    expect(title()).toBe('Dashboard');
    expect(crumb()).toBe('Main MenuDashboard');
    expect(screen.getByRole('button', { name: 'Go back' })).toBeDisabled();
  });

  it('shows Settings without a group and walks back through the views in order', async () => {
    const { user, select, back, title, crumb } = renderShell();
    await user.click(screen.getByRole('button', { name: 'EHR' }));
    await select('Query EHR');
    await select('Get EHR by id');
    await user.click(screen.getByRole('button', { name: 'Settings' }));
    expect(title()).toBe('Settings');
    expect(crumb()).toBe('Settings');
    await back();
    await back();
    expect(title()).toBe('Query EHR');
    await back();
    expect(title()).toBe('Dashboard');
    expect(screen.getByRole('button', { name: 'Go back' })).toBeDisabled();
  });

  it('opens About over the current view without a back entry, and closes it from the backdrop only', async () => {
    const { user, select, title } = renderShell();
    await user.click(screen.getByRole('button', { name: 'EHR' }));
    await select('Query EHR');
    await select('About');
    const dialog = screen.getByRole('dialog', { name: 'About' });
    expect(title()).toBe('Query EHR');
    await user.click(within(dialog).getByRole('button', { name: /profiles\.example/ }));
    expect(host.sent.at(-1)).toEqual({
      cmd: 'plugin:opener|open_url',
      args: { url: 'https://profiles.example/company/brisolt' },
    });
    // The close button shows the icon set's cross, not a letter.
    const close = within(dialog).getByRole('button', { name: 'Close' });
    expect(close).toHaveTextContent('');
    expect(close.querySelector('svg')).not.toBeNull();
    await user.click(dialog);
    expect(screen.getByRole('dialog', { name: 'About' })).toBeInTheDocument();
    await user.click(dialog.parentElement as HTMLElement);
    expect(screen.queryByRole('dialog')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Go back' }));
    expect(title()).toBe('Dashboard');
  });

  it('keeps an admin view open when admin mode goes off, and shows its placeholder', async () => {
    const { user, nav, select, title } = renderShell();
    await user.click(screen.getByRole('switch', { name: 'Admin Mode' }));
    await user.click(screen.getByRole('button', { name: 'EHR' }));
    await select('Delete EHR by id');
    expect(title()).toBe('Delete EHR by id');
    expect(screen.getByText("Delete ehr by id hasn't been built yet.")).toBeInTheDocument();
    await user.click(screen.getByRole('switch', { name: 'Admin Mode' }));
    expect(within(nav).queryByText('Delete EHR by id')).toBeNull();
    expect(title()).toBe('Delete EHR by id');
  });

  it('shows the error page for an id the router has no case for', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const real = views.renderView;
    vi.spyOn(views, 'renderView').mockImplementation((id, context) =>
      real(id === 'dashboard' ? ('no-such-view' as never) : id, context),
    );
    render(
      <ErrorBoundary>
        <AppShell />
      </ErrorBoundary>,
    );
    expect(screen.getByRole('heading', { name: 'Something went wrong' })).toBeInTheDocument();
    expect(screen.getByText('Unhandled NavId: no-such-view')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Reload app' })).toBeInTheDocument();
  });

  it('follows the active connection in the footer', async () => {
    renderShell();
    expect(await screen.findByText('No connection selected')).toBeInTheDocument();
    expect(screen.getByText(`Version : ${APP_VERSION}`)).toBeInTheDocument();
    expect(screen.getByText('Copyright : Brisolt 2026')).toBeInTheDocument();
    const { saveConnection, newConnectionDraft } = await import('../requests/connectionStore');
    await act(() =>
      saveConnection({ ...newConnectionDraft(), name: 'Local CDR', cdrUrl: 'http://127.0.0.1:1' }),
    );
    expect(await screen.findByText('Local CDR')).toBeInTheDocument();
  });
});
