import { useId, type ReactNode } from 'react';
import { FIELD_BOX, FIELD_CAPTION } from './fieldStyles';

export interface DateTimeFieldProps {
  label: ReactNode;
  /** Local date and time as the input gives it (YYYY-MM-DDTHH:MM[:SS]); empty means unset. */
  value: string;
  onChange: (value: string) => void;
}

export function DateTimeField({ label, value, onChange }: DateTimeFieldProps) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex items-center justify-between">
        <label htmlFor={id} className={FIELD_CAPTION}>
          {label}
        </label>
        {value !== '' && (
          <button
            type="button"
            className="cursor-pointer text-xs font-medium text-blue-600 hover:underline dark:text-blue-400"
            onClick={() => onChange('')}
          >
            Clear
          </button>
        )}
      </div>
      <input
        id={id}
        type="datetime-local"
        step={1}
        className={`${FIELD_BOX} scheme-light dark:scheme-dark`}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </div>
  );
}
