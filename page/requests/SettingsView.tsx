import type { FormEvent } from 'react';
import { Trash2 } from 'lucide-react';
import { Button } from '../components/Button';
import { ConfirmDialog } from '../components/ConfirmDialog';
import { ErrorLine } from '../components/ErrorLine';
import { FilterPanel } from '../components/FilterPanel';
import { SelectField } from '../components/SelectField';
import { TextField } from '../components/TextField';
import { useReveal } from '../components/useReveal';
import type { Connection } from './connections';
import { useSettings } from './useSettings';

const AUTH_OPTIONS = [{ value: 'basic', label: 'Basic' }];
const CARD_CLASSES =
  'rounded-xl border border-gray-200 bg-white p-6 shadow-sm dark:border-gray-700 dark:bg-gray-950';

interface ConnectionEntryProps {
  connection: Connection;
  active: boolean;
  selected: boolean;
  onSelect: () => void;
  onActivate: () => void;
}

function ConnectionEntry({
  connection,
  active,
  selected,
  onSelect,
  onActivate,
}: ConnectionEntryProps) {
  return (
    <button
      type="button"
      onClick={onSelect}
      onDoubleClick={onActivate}
      aria-pressed={selected}
      className={`w-full cursor-pointer rounded-lg border px-3 py-2 text-left transition-colors focus-visible:outline-2 focus-visible:outline-blue-500 ${
        selected
          ? 'border-blue-500 bg-blue-50 dark:border-blue-400 dark:bg-blue-500/10'
          : 'border-gray-200 hover:bg-gray-50 dark:border-gray-700 dark:hover:bg-gray-900'
      }`}
    >
      <span className="flex items-center gap-2">
        <span className="min-w-0 flex-1 truncate text-sm font-medium text-gray-900 dark:text-gray-100">
          {connection.name || 'Untitled connection'}
        </span>
        {active && (
          <span className="shrink-0 rounded-full bg-emerald-100 px-2 py-0.5 text-[11px] font-medium text-emerald-700 dark:bg-emerald-500/15 dark:text-emerald-300">
            Active
          </span>
        )}
      </span>
      <span className="block truncate text-xs text-gray-500 dark:text-gray-400">
        {connection.cdrUrl || 'No URL set'}
      </span>
    </button>
  );
}

export function SettingsView() {
  const settings = useSettings();
  const { edited, isNew, list, activeId } = settings;
  // Where the list stands above the editor, a new connection's fields, and after a save the note
  // and the buttons, are brought into view. A connection chosen in the list shows its editor's
  // top, then its buttons: where the two do not fit together, the buttons win over the heading.
  const editor = useReveal<HTMLElement>();
  const actionRow = useReveal<HTMLDivElement>();

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    void settings.save().then(actionRow.reveal);
  };
  const add = () => {
    settings.add();
    editor.reveal();
  };
  const select = (connection: Connection) => {
    settings.select(connection);
    editor.reveal();
    actionRow.reveal();
  };

  return (
    // Side by side where the two columns fit, stacked in a narrow window.
    <div className="@container">
      <div className="flex flex-col gap-6 @3xl:flex-row @3xl:items-start">
        <FilterPanel>
          <h2 className="text-base font-semibold text-gray-900 dark:text-gray-100">Connections</h2>
          <p className="mt-1 text-sm text-gray-500 dark:text-gray-400">
            Add one or more CDR connections and pick which is active.
          </p>
          <div className="mt-4 space-y-2">
            {settings.loaded && list.length === 0 && (
              <p className="text-sm text-gray-500 dark:text-gray-400">No connections yet.</p>
            )}
            {list.map((connection) => (
              <ConnectionEntry
                key={connection.id}
                connection={connection}
                active={connection.id === activeId}
                selected={!isNew && connection.id === edited?.id}
                onSelect={() => select(connection)}
                onActivate={() => settings.activateFromList(connection)}
              />
            ))}
          </div>
          <Button variant="secondary" className="mt-4 self-start" onClick={add}>
            Add connection
          </Button>
        </FilterPanel>

        <section
          ref={editor.ref}
          className={`min-w-0 flex-1 scroll-mt-4 self-stretch @3xl:self-start ${CARD_CLASSES}`}
        >
          {!edited ? (
            <>
              {settings.loaded && (
                <p className="text-sm text-gray-500 dark:text-gray-400">
                  Add a connection to get started.
                </p>
              )}
              <ErrorLine message={settings.error} />
            </>
          ) : (
            <form onSubmit={submit} className="flex flex-col gap-4">
              <div>
                <h2 className="text-base font-semibold text-gray-900 dark:text-gray-100">
                  {isNew ? 'New connection' : 'Edit connection'}
                </h2>
                <p className="mt-1 text-sm text-gray-500 dark:text-gray-400">
                  Connection details are stored locally on this device.
                </p>
              </div>
              <TextField
                label="Name"
                required
                placeholder="e.g. Local dev server"
                value={edited.name}
                onChange={(name) => settings.change({ name })}
              />
              <TextField
                label="CDR URL"
                type="url"
                required
                placeholder="http://localhost:8080"
                value={edited.cdrUrl}
                onChange={(cdrUrl) => settings.change({ cdrUrl })}
              />
              <SelectField
                label="Auth Type"
                options={AUTH_OPTIONS}
                value={edited.authType}
                onChange={(authType) => settings.change({ authType })}
              />
              <TextField
                label="Username"
                autoComplete="username"
                value={edited.username}
                onChange={(username) => settings.change({ username })}
              />
              <TextField
                label="Password"
                type="password"
                autoComplete="current-password"
                placeholder={edited.passwordUnreadable ? 'Enter the password again' : undefined}
                value={edited.password}
                onChange={(password) => settings.change({ password })}
              />
              {edited.passwordUnreadable && edited.password === '' && (
                <p className="-mt-2 text-sm text-amber-700 dark:text-amber-400">
                  The stored password could not be unlocked on this device. Enter it again and save.
                </p>
              )}
              <ErrorLine message={settings.error} />
              <div ref={actionRow.ref} className="flex scroll-mb-4 flex-wrap items-center gap-3">
                <Button type="submit" disabled={settings.busy}>
                  Save Connection
                </Button>
                {!isNew && edited.id !== activeId && (
                  <Button
                    variant="secondary"
                    disabled={settings.busy}
                    onClick={() => void settings.activate()}
                  >
                    Set as Active
                  </Button>
                )}
                {!isNew && (
                  <Button variant="danger" disabled={settings.busy} onClick={settings.askDelete}>
                    <Trash2 className="size-4" aria-hidden="true" />
                    Delete
                  </Button>
                )}
                {settings.saved && (
                  <span className="text-sm font-medium text-emerald-600 dark:text-emerald-400">
                    Saved
                  </span>
                )}
              </div>
            </form>
          )}
        </section>
      </div>

      <ConfirmDialog
        open={settings.confirmOpen}
        title="Delete this connection?"
        message={
          <>
            This will permanently delete <strong>{edited?.name}</strong>. This cannot be undone.
          </>
        }
        confirmLabel="Delete"
        cancelLabel="Cancel"
        loading={settings.busy}
        onConfirm={() => void settings.confirmDelete()}
        onCancel={settings.cancelDelete}
      />
    </div>
  );
}
