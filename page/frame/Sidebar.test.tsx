import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../test/fakeHost';
import type { NavId } from './navigation';
import { Sidebar } from './Sidebar';

let host: FakeHost;

beforeEach(() => {
  localStorage.clear();
  document.documentElement.classList.remove('dark');
  host = installFakeHost();
  host.on('plugin:opener|open_url', () => null);
});
afterEach(() => {
  cleanup();
  host.uninstall();
});

function Harness({ start = 'dashboard' as NavId, onSelect = (_id: NavId) => {} }) {
  const [active, setActive] = useState<NavId>(start);
  const [admin, setAdmin] = useState(false);
  return (
    <>
      <Sidebar
        active={active}
        onSelect={(id) => {
          onSelect(id);
          setActive(id);
        }}
        adminMode={admin}
        onAdminModeChange={setAdmin}
      />
      <button type="button" onClick={() => setActive('get-ehr-status-at-time')}>
        follow link
      </button>
    </>
  );
}

const openGroups = () =>
  screen.queryAllByRole('button', { expanded: true }).map((b) => b.textContent);

describe('sidebar', { timeout: 30_000 }, () => {
  it('starts light and expanded with every resource group closed, and stores both flags', () => {
    localStorage.setItem('theme', 'DARK');
    render(<Harness />);
    expect(openGroups()).toEqual([]);
    expect(screen.getByText('Dashboard').closest('button')).toHaveAttribute('aria-current', 'page');
    expect(document.documentElement).not.toHaveClass('dark');
    expect(localStorage.getItem('theme')).toBe('light');
    expect(localStorage.getItem('sidebar-collapsed')).toBe('false');
  });

  it('keeps one group open and follows the current view into its group', async () => {
    const user = userEvent.setup();
    render(<Harness />);
    await user.click(screen.getByRole('button', { name: 'EHR' }));
    await user.click(screen.getByRole('button', { name: 'COMPOSITION' }));
    expect(openGroups()).toEqual(['COMPOSITION']);
    await user.click(screen.getByRole('button', { name: 'COMPOSITION' }));
    expect(openGroups()).toEqual([]);
    await user.click(screen.getByRole('button', { name: 'EHR' }));
    await user.click(screen.getByText('Query EHR'));
    await user.click(screen.getByRole('button', { name: 'follow link' }));
    expect(openGroups()).toEqual(['EHR_STATUS']);
    await user.click(screen.getByText('Settings'));
    expect(openGroups()).toEqual(['EHR_STATUS']);
  });

  it('lists the delete operations only in admin mode', async () => {
    const user = userEvent.setup();
    render(<Harness start="list-stored-queries" />);
    expect(screen.queryByText('Delete query')).toBeNull();
    await user.click(screen.getByRole('switch', { name: 'Admin Mode' }));
    expect(screen.getByRole('switch', { name: 'Admin Mode' })).toHaveAttribute(
      'aria-checked',
      'true',
    );
    expect(screen.getByText('Delete query')).toBeInTheDocument();
  });

  it('opens external links without navigating', async () => {
    const user = userEvent.setup();
    const onSelect = vi.fn();
    render(<Harness onSelect={onSelect} />);
    await user.click(screen.getByText('openEHR Documentation'));
    expect(onSelect).not.toHaveBeenCalled();
    expect(host.sent).toEqual([
      {
        cmd: 'plugin:opener|open_url',
        args: { url: 'https://specifications.openehr.org/releases/ITS-REST/latest' },
      },
    ]);
    expect(screen.getByText('Dashboard').closest('button')).toHaveAttribute('aria-current', 'page');
  });

  it('switches the theme and keeps the rail and the theme across a restart', async () => {
    const user = userEvent.setup();
    const first = render(<Harness />);
    await user.click(screen.getByRole('switch', { name: 'Dark Mode' }));
    expect(document.documentElement).toHaveClass('dark');
    await user.click(screen.getByRole('button', { name: 'Collapse sidebar' }));
    expect(localStorage.getItem('sidebar-collapsed')).toBe('true');
    first.unmount();
    document.documentElement.classList.remove('dark');
    render(<Harness />);
    expect(screen.getByRole('button', { name: 'Expand sidebar' })).toBeInTheDocument();
    expect(screen.queryByRole('switch')).toBeNull();
    expect(document.documentElement).toHaveClass('dark');
    expect(localStorage.getItem('theme')).toBe('dark');
  });
});
