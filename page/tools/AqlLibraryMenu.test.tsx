import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { AqlLibraryMenu, UNNAMED_QUERY } from './AqlLibraryMenu';
import type { SavedQuery } from './savedQueryStore';

const saved = (id: string, name: string): SavedQuery => ({
  id,
  name,
  query: `SELECT ${id}`,
  savedAt: '2024-05-01T08:00:00.000Z',
});

function renderMenu(queries: SavedQuery[]) {
  const onLoad = vi.fn();
  const onDelete = vi.fn();
  render(
    <AqlLibraryMenu
      queries={queries}
      open
      onOpenChange={() => undefined}
      dialogOpen={false}
      canSave
      onSaveCurrent={() => undefined}
      onLoad={onLoad}
      onDelete={onDelete}
    />,
  );
  return { onLoad, onDelete };
}

describe('AqlLibraryMenu', () => {
  it.each([
    ['an empty name', ''],
    ['a name of blanks', '   '],
  ])(
    'shows an entry with %s under a placeholder name it can be loaded and deleted by',
    async (_case, name) => {
      const user = userEvent.setup();
      const entry = saved('b', name);
      const { onLoad, onDelete } = renderMenu([saved('a', 'Blood pressure'), entry]);
      expect(screen.getByText('Blood pressure')).toBeInTheDocument();
      await user.click(screen.getByText(UNNAMED_QUERY));
      expect(onLoad).toHaveBeenCalledWith(entry);
      await user.click(screen.getByRole('button', { name: `Delete ${UNNAMED_QUERY}` }));
      expect(onDelete).toHaveBeenCalledWith(entry);
    },
  );
});
