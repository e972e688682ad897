import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeNavLinks } from './links';
import type { NavId } from './navigation';
import { mergeNavParams, type NavValues } from './navParams';
import { renderView } from './views';
import { API, installViewHost, type ViewTestHost } from '../test/viewTestKit';

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

const VERSION = 'c1::cdr::2';

describe('composition views in the router', () => {
  it.each<[NavId, NavValues<NavId>, string]>([
    [
      'get-composition-at-time',
      { initialEhrId: 'e1', initialCompositionUid: 'c1' },
      `${API}/ehr/e1/composition/c1?format=FLAT`,
    ],
    [
      'update-composition',
      { initialEhrId: 'e1', initialCompositionUid: 'c1' },
      `${API}/ehr/e1/composition/c1`,
    ],
    [
      'get-versioned-composition',
      { initialEhrId: 'e1', initialCompositionUid: 'c1' },
      `${API}/ehr/e1/versioned_composition/c1`,
    ],
    [
      'get-versioned-composition-version-at-time',
      {
        initialEhrId: 'e1',
        initialCompositionUid: 'c1',
        initialVersionAtTime: '2024-05-01T08:00:07Z',
      },
      `${API}/ehr/e1/versioned_composition/c1/version?version_at_time=2024-05-01T08%3A00%3A07.000Z`,
    ],
    [
      'get-versioned-composition-version-by-id',
      {
        initialEhrId: 'e1',
        initialCompositionUid: 'c1',
        initialVersionUid: VERSION,
      },
      `${API}/ehr/e1/versioned_composition/c1/version/c1%3A%3Acdr%3A%3A2`,
    ],
    [
      'get-versioned-composition-revision-history',
      {
        initialEhrId: 'e1',
        initialCompositionUid: 'c1',
      },
      `${API}/ehr/e1/versioned_composition/c1/revision_history`,
    ],
  ])('%s runs at once from its navigation parameters', async (id, values, url) => {
    const params = mergeNavParams({}, id, values);
    render(renderView(id, { params, adminMode: false, links: makeNavLinks(vi.fn()) }));
    await vi.waitFor(() => expect(host.requests().map((r) => r.url)).toEqual([url]));
  });

  it('create-composition shows its form and editor', () => {
    render(
      renderView('create-composition', {
        params: {},
        adminMode: false,
        links: makeNavLinks(vi.fn()),
      }),
    );
    expect(screen.getByRole('button', { name: 'Create' })).toBeInTheDocument();
    expect(screen.getByRole('tab', { name: 'Composition' })).toBeInTheDocument();
  });

  it('leads from a revision history row to the version by its id', async () => {
    host.reply(
      200,
      JSON.stringify([{ version_id: { value: VERSION }, audits: [{ time_committed: 'T' }] }]),
    );
    const navigate = vi.fn();
    render(
      renderView('get-versioned-composition-revision-history', {
        params: {
          'get-versioned-composition-revision-history': {
            initialEhrId: 'e1',
            initialCompositionUid: 'c1',
          },
        },
        adminMode: false,
        links: makeNavLinks(navigate),
      }),
    );
    await screen.findByText('200');
    await userEvent.click(screen.getByRole('button', { name: 'History' }));
    fireEvent.contextMenu(screen.getByText(VERSION).closest('tr') as HTMLElement);
    fireEvent.click(
      within(screen.getByRole('menu')).getByRole('menuitem', { name: 'Get Version By Id' }),
    );
    expect(navigate.mock.calls).toEqual([
      [
        'get-versioned-composition-version-by-id',
        {
          initialEhrId: 'e1',
          initialCompositionUid: 'c1',
          initialVersionUid: VERSION,
        },
      ],
    ]);
  });
});
