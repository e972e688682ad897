import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ConfirmDialog } from './ConfirmDialog';

function renderDialog(props: { open?: boolean; loading?: boolean; confirmLabel?: string } = {}) {
  const onConfirm = vi.fn();
  const onCancel = vi.fn();
  const view = render(
    <ConfirmDialog
      open={props.open ?? true}
      loading={props.loading}
      confirmLabel={props.confirmLabel}
      title="Delete connection"
      message="This cannot be undone."
      onConfirm={onConfirm}
      onCancel={onCancel}
    />,
  );
  return { ...view, onConfirm, onCancel };
}

describe('ConfirmDialog', () => {
  it('shows nothing while closed', () => {
    const { container } = renderDialog({ open: false });
    expect(container).toBeEmptyDOMElement();
  });

  it('is a modal alert dialog labelled by its heading, with default labels', () => {
    const { onConfirm, onCancel } = renderDialog();
    const dialog = screen.getByRole('alertdialog', { name: 'Delete connection' });
    expect(dialog).toHaveAttribute('aria-modal', 'true');
    expect(document.getElementById('confirm-dialog-title')).toHaveTextContent('Delete connection');
    fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onConfirm).toHaveBeenCalledOnce();
    expect(onCancel).toHaveBeenCalledOnce();
  });

  it('cancels on a click on the overlay but not on the box or on Escape', () => {
    const { onCancel } = renderDialog();
    fireEvent.click(screen.getByRole('alertdialog'));
    fireEvent.click(screen.getByText('This cannot be undone.'));
    fireEvent.keyDown(screen.getByRole('alertdialog'), { key: 'Escape' });
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId('confirm-dialog-overlay'));
    expect(onCancel).toHaveBeenCalledOnce();
  });

  it('while loading reads "Working...", disables both buttons and ignores the overlay', () => {
    const { onCancel, onConfirm } = renderDialog({ loading: true, confirmLabel: 'Delete' });
    const confirm = screen.getByRole('button', { name: 'Working...' });
    expect(confirm).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeDisabled();
    fireEvent.click(screen.getByTestId('confirm-dialog-overlay'));
    fireEvent.click(confirm);
    expect(onCancel).not.toHaveBeenCalled();
    expect(onConfirm).not.toHaveBeenCalled();
  });
});
