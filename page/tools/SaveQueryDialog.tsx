// Names a query before it goes into the library.
import { useId, useRef, useState, type FormEvent } from 'react';
import { Button } from '../components/Button';
import { TextField } from '../components/TextField';
import { useModalFocus } from '../components/useModalFocus';

export interface SaveQueryDialogProps {
  open: boolean;
  onSave: (name: string) => void;
  onCancel: () => void;
}

export function SaveQueryDialog({ open, onSave, onCancel }: SaveQueryDialogProps) {
  const [name, setName] = useState('');
  const headingId = useId();
  const backdrop = useRef<HTMLDivElement>(null);
  // Both ways out empty the field, so it is empty whenever the dialog opens.
  const cancel = () => {
    setName('');
    onCancel();
  };
  // The keys go to the dialog while it shows: Name takes them first, Escape is "Cancel".
  useModalFocus(backdrop, open, cancel);
  if (!open) return null;

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (trimmed === '') return;
    setName('');
    onSave(trimmed);
  };

  return (
    <div
      ref={backdrop}
      data-testid="save-query-backdrop"
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4"
      onClick={(event) => {
        if (event.target === event.currentTarget) cancel();
      }}
    >
      <form
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        onSubmit={submit}
        className="flex w-full max-w-sm flex-col gap-4 rounded-xl border border-gray-200 bg-white p-6 shadow-lg dark:border-gray-700 dark:bg-gray-900"
      >
        <h2 id={headingId} className="text-lg font-semibold text-gray-900 dark:text-gray-100">
          Save query
        </h2>
        <TextField
          label="Name"
          value={name}
          onChange={setName}
          placeholder="e.g. Active EHRs"
          required
        />
        <div className="flex justify-end gap-3">
          <Button variant="secondary" onClick={cancel}>
            Cancel
          </Button>
          <Button type="submit" disabled={name.trim() === ''}>
            Save
          </Button>
        </div>
      </form>
    </div>
  );
}
