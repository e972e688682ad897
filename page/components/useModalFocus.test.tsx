import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useRef, useState } from 'react';
import { describe, expect, it } from 'vitest';
import { useModalFocus } from './useModalFocus';

function Modal({ onClose }: { onClose: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  const [shown, setShown] = useState(true);
  const close = () => {
    setShown(false);
    onClose();
  };
  useModalFocus(box, shown, close);
  if (!shown) return null;
  return (
    <div ref={box}>
      <input aria-label="Name" />
      <button type="button" disabled>
        Save
      </button>
      <button type="button" onClick={close}>
        Cancel
      </button>
    </div>
  );
}

function Page() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button">Behind</button>
      <button type="button" onClick={() => setOpen(true)}>
        Open
      </button>
      {open && <Modal onClose={() => setOpen(false)} />}
      <button type="button">After</button>
    </>
  );
}

const focused = () =>
  (document.activeElement as HTMLElement | null)?.textContent ||
  document.activeElement?.getAttribute('aria-label');

describe('useModalFocus', () => {
  it('focuses the first control, keeps Tab inside and gives the focus back on Escape', async () => {
    const user = userEvent.setup();
    render(<Page />);
    await user.click(screen.getByRole('button', { name: 'Open' }));
    await waitFor(() => expect(focused()).toBe('Name'));
    const steps: Array<[string, string]> = [
      ['{Tab}', 'Cancel'],
      ['{Tab}', 'Name'],
      ['{Shift>}{Tab}{/Shift}', 'Cancel'],
      ['{Shift>}{Tab}{/Shift}', 'Name'],
    ];
    for (const [keys, to] of steps) {
      await user.keyboard(keys);
      expect([keys, focused()]).toEqual([keys, to]);
    }
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('textbox')).toBeNull();
    await waitFor(() => expect(focused()).toBe('Open'));
  });

  it('gives the focus back when the caller closes the box', async () => {
    const user = userEvent.setup();
    render(<Page />);
    await user.click(screen.getByRole('button', { name: 'Open' }));
    await waitFor(() => expect(focused()).toBe('Name'));
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(focused()).toBe('Open'));
  });
});
