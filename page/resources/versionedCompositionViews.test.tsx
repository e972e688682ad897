import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { API, installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { GetVersionedCompositionRevisionHistoryView } from './GetVersionedCompositionRevisionHistoryView';
import { GetVersionedCompositionVersionAtTimeView } from './GetVersionedCompositionVersionAtTimeView';
import { GetVersionedCompositionVersionByIdView } from './GetVersionedCompositionVersionByIdView';
import { GetVersionedCompositionView } from './GetVersionedCompositionView';
import { pinTimeZone } from '../test/timeZone';

const VO = `${API}/ehr/e%201/versioned_composition/c1`;
const VERSION = 'c1::cdr.example.org::2';
const noop = () => undefined;
const historyLinks = {
  onGetVersionedComposition: noop,
  onGetVersionedCompositionVersionAtTime: noop,
  onGetVersionedCompositionVersionById: noop,
};

let host: ViewTestHost;
pinTimeZone();
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

describe('VERSIONED_COMPOSITION views opened with their ids', () => {
  it.each<[string, ReactElement, string]>([
    [
      'the versioned object',
      <GetVersionedCompositionView initialEhrId="e 1" initialCompositionUid="c1" />,
      VO,
    ],
    [
      'the version now, without a time',
      <GetVersionedCompositionVersionAtTimeView initialEhrId="e 1" initialCompositionUid="c1" />,
      `${VO}/version`,
    ],
    [
      'the version at a handed commit time, its fraction kept',
      <GetVersionedCompositionVersionAtTimeView
        initialEhrId="e 1"
        initialCompositionUid="c1"
        initialVersionAtTime="2024-05-01T10:00:07.123+02:00"
      />,
      `${VO}/version?version_at_time=2024-05-01T08%3A00%3A07.123Z`,
    ],
    [
      'the version now, when the handed time is no time',
      <GetVersionedCompositionVersionAtTimeView
        initialEhrId="e 1"
        initialCompositionUid="c1"
        initialVersionAtTime="yesterday"
      />,
      `${VO}/version`,
    ],
    [
      'the version by id, its colons encoded',
      <GetVersionedCompositionVersionByIdView
        initialEhrId="e 1"
        initialCompositionUid="c1"
        initialVersionUid={VERSION}
      />,
      `${VO}/version/c1%3A%3Acdr.example.org%3A%3A2`,
    ],
    [
      'the revision history',
      <GetVersionedCompositionRevisionHistoryView
        initialEhrId="e 1"
        initialCompositionUid="c1"
        {...historyLinks}
      />,
      `${VO}/revision_history`,
    ],
  ])('%s: runs at once', async (_case, view, url) => {
    render(view);
    await screen.findByText('200');
    expect(host.requests().map((r) => [r.method, r.url, r.headers.Accept])).toEqual([
      ['GET', url, 'application/json'],
    ]);
  });

  it.each<[string, ReactElement]>([
    ['the versioned object', <GetVersionedCompositionView initialEhrId="e1" />],
    ['the version at a time', <GetVersionedCompositionVersionAtTimeView initialEhrId="e1" />],
    [
      'the version by id',
      <GetVersionedCompositionVersionByIdView initialEhrId="e1" initialCompositionUid="c1" />,
    ],
    [
      'the revision history',
      <GetVersionedCompositionRevisionHistoryView initialEhrId="e1" {...historyLinks} />,
    ],
  ])('%s: waits while an id is missing', async (_case, view) => {
    render(view);
    await act(async () => undefined);
    expect(host.requests()).toEqual([]);
  });
});

describe('GetVersionedCompositionRevisionHistoryView rows', () => {
  const HISTORY = JSON.stringify([
    {
      version_id: { value: VERSION },
      audits: [{ change_type: { value: 'modification' }, time_committed: { value: 'T2' } }],
    },
  ]);

  it('lead on with the ids as the fields hold them when the row is used', async () => {
    const user = userEvent.setup();
    host.reply(200, HISTORY);
    const links = {
      onGetVersionedComposition: vi.fn(),
      onGetVersionedCompositionVersionAtTime: vi.fn(),
      onGetVersionedCompositionVersionById: vi.fn(),
    };
    render(
      <GetVersionedCompositionRevisionHistoryView
        initialEhrId="e1"
        initialCompositionUid="c1"
        {...links}
      />,
    );
    await screen.findByText('200');
    await user.click(screen.getByRole('button', { name: 'History' }));
    await user.clear(screen.getByLabelText('Composition Uid'));
    await user.type(screen.getByLabelText('Composition Uid'), 'c2');
    const row = screen.getByText(VERSION).closest('tr') as HTMLElement;

    const choose = (label: string) => {
      fireEvent.contextMenu(row);
      fireEvent.click(within(screen.getByRole('menu')).getByRole('menuitem', { name: label }));
    };
    choose('Get Versioned Composition');
    choose('Get Version At Time');
    choose('Get Version By Id');
    fireEvent.doubleClick(row);
    expect(links.onGetVersionedComposition.mock.calls).toEqual([['e1', 'c2']]);
    expect(links.onGetVersionedCompositionVersionAtTime.mock.calls).toEqual([['e1', 'c2', 'T2']]);
    expect(links.onGetVersionedCompositionVersionById.mock.calls).toEqual([
      ['e1', 'c2', VERSION],
      ['e1', 'c2', VERSION],
    ]);

    await user.clear(screen.getByLabelText('Composition Uid'));
    fireEvent.contextMenu(row);
    const items = within(screen.getByRole('menu')).getAllByRole('menuitem');
    expect(items.map((item) => (item as HTMLButtonElement).disabled)).toEqual([true, true, true]);
    fireEvent.doubleClick(row);
    expect(links.onGetVersionedCompositionVersionById.mock.calls).toEqual([
      ['e1', 'c2', VERSION],
      ['e1', 'c2', VERSION],
    ]);
  });
});
