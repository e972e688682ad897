import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { HistoryPanel, type HistoryPanelProps } from './HistoryPanel';
import type { RevisionHistoryActions } from './revisionHistoryMenu';

const HISTORY = JSON.stringify({
  items: [
    {
      version_id: { value: 'v::cdr::1' },
      audits: [{ change_type: { value: 'creation' }, time_committed: { value: 'T1' } }],
    },
    { version_id: { value: '' }, audits: [{ change_type: 'modification', time_committed: null }] },
  ],
});

function runnerWith(
  response: string | null,
  status: number | null = 200,
): HistoryPanelProps['runner'] {
  return { status, response, responseLanguage: 'json', diagnostics: null };
}

function makeActions(idsGiven: boolean): RevisionHistoryActions {
  return {
    versionedLabel: 'Get Versioned THING',
    idsGiven,
    onGetVersioned: vi.fn(),
    onGetVersionAtTime: vi.fn(),
    onGetVersionById: vi.fn(),
  };
}

const toggle = (name: string) => screen.getByRole('button', { name });
const row = (text: string) => screen.getByText(text).closest('tr') as HTMLElement;

function openMenu(rowText: string) {
  fireEvent.contextMenu(row(rowText));
  return screen.getByRole('menu');
}

const menuState = (menu: HTMLElement) =>
  within(menu)
    .getAllByRole('menuitem')
    .map((item) => [item.textContent, (item as HTMLButtonElement).disabled]);

let actions: RevisionHistoryActions;
beforeEach(() => {
  actions = makeActions(true);
});

describe('HistoryPanel', { timeout: 30_000 }, () => {
  it('opens at "Response" and keeps the chosen side across responses', async () => {
    const user = userEvent.setup();
    const { rerender } = render(<HistoryPanel runner={runnerWith(null, null)} actions={actions} />);
    expect(toggle('Response')).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('heading', { name: 'Response' })).toBeInTheDocument();

    await user.click(toggle('History'));
    expect(screen.getByRole('heading', { name: 'History' })).toBeInTheDocument();
    expect(screen.getByText('No response yet.')).toBeInTheDocument();

    rerender(<HistoryPanel runner={runnerWith(HISTORY)} actions={actions} />);
    expect(toggle('History')).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getAllByRole('columnheader').map((th) => th.textContent)).toEqual([
      'version_id',
      'change_type',
      'time_committed',
    ]);
    expect(row('v::cdr::1')).toHaveTextContent('v::cdr::1creationT1');

    await user.click(toggle('Response'));
    expect(screen.getByTestId('status-pill')).toHaveTextContent('200');
  });

  it.each([
    ['a failed request with an error object', '{"message":"no such EHR"}', 404],
    ['text that is no JSON', 'Internal error', 500],
  ])('shows "No response yet." under History for %s', async (_case, body, status) => {
    render(<HistoryPanel runner={runnerWith(body, status)} actions={actions} />);
    await userEvent.click(toggle('History'));
    expect(screen.getByText('No response yet.')).toBeInTheDocument();
  });

  it('shows an empty history as a table without rows', async () => {
    render(<HistoryPanel runner={runnerWith('{"items":[]}')} actions={actions} />);
    await userEvent.click(toggle('History'));
    expect(screen.getByText('No rows returned.')).toBeInTheDocument();
  });

  it('offers the three ways on from a row, each with its own condition', async () => {
    render(<HistoryPanel runner={runnerWith(HISTORY)} actions={actions} />);
    await userEvent.click(toggle('History'));
    expect(menuState(openMenu('v::cdr::1'))).toEqual([
      ['Get Versioned THING', false],
      ['Get Version At Time', false],
      ['Get Version By Id', false],
    ]);
    await userEvent.click(screen.getByRole('menuitem', { name: 'Get Version At Time' }));
    expect(actions.onGetVersionAtTime).toHaveBeenCalledWith('T1');

    // The second row has neither a version id nor a commit time.
    expect(menuState(openMenu('modification'))).toEqual([
      ['Get Versioned THING', false],
      ['Get Version At Time', true],
      ['Get Version By Id', true],
    ]);
    await userEvent.click(screen.getByRole('menuitem', { name: 'Get Versioned THING' }));
    expect(actions.onGetVersioned).toHaveBeenCalledOnce();

    fireEvent.doubleClick(row('modification'));
    expect(actions.onGetVersionById).not.toHaveBeenCalled();
    fireEvent.doubleClick(row('v::cdr::1'));
    expect(actions.onGetVersionById).toHaveBeenCalledWith('v::cdr::1');
  });

  it('acts with the actions of the latest render, not those of the fetch', async () => {
    const { rerender } = render(<HistoryPanel runner={runnerWith(HISTORY)} actions={actions} />);
    await userEvent.click(toggle('History'));
    const emptied = makeActions(false);
    rerender(<HistoryPanel runner={runnerWith(HISTORY)} actions={emptied} />);
    expect(menuState(openMenu('v::cdr::1')).every(([, disabled]) => disabled)).toBe(true);
    fireEvent.doubleClick(row('v::cdr::1'));
    expect(emptied.onGetVersionById).not.toHaveBeenCalled();

    const edited = makeActions(true);
    rerender(<HistoryPanel runner={runnerWith(HISTORY)} actions={edited} />);
    fireEvent.doubleClick(row('v::cdr::1'));
    expect(edited.onGetVersionById).toHaveBeenCalledWith('v::cdr::1');
    expect(actions.onGetVersionById).not.toHaveBeenCalled();
  });
});
