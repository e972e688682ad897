import { useId, type ReactNode } from 'react';
import { FIELD_BOX, FIELD_CAPTION } from './fieldStyles';

export interface DateTimeFieldProps {
  label: ReactNode;
  /** Local date and time as the input gives it (YYYY-MM-DDTHH:MM[:SS[.mmm]]); empty means unset. */
  value: string;
  onChange: (value: string) => void;
}

const HAS_FRACTION = /:\d{2}\.\d/;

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
        // Milliseconds only where the value has them (a commit time handed on), else seconds.
        step={HAS_FRACTION.test(value) ? 0.001 : 1}
        className={`${FIELD_BOX} scheme-light dark:scheme-dark`}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </div>
  );
}
