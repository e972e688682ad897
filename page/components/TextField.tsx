import { useState, type ReactNode } from 'react';
import { Eye, EyeOff, X } from 'lucide-react';
import {
  FIELD_BESIDE_BUTTON,
  FIELD_BESIDE_TWO_BUTTONS,
  FIELD_BOX,
  FIELD_BUTTONS,
  FIELD_CAPTION,
  FIELD_ICON_BUTTON,
} from './fieldStyles';

export interface TextFieldProps {
  label: ReactNode;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  required?: boolean;
  type?: string;
  autoComplete?: string;
}

export function TextField({
  label,
  value,
  onChange,
  placeholder,
  required,
  type = 'text',
  autoComplete,
}: TextFieldProps) {
  const [shown, setShown] = useState(false);
  const isPassword = type === 'password';
  const inputType = isPassword && shown ? 'text' : type;
  return (
    <label className="flex flex-col gap-1.5">
      <span className={FIELD_CAPTION}>{label}</span>
      <span className="relative block">
        <input
          className={`${FIELD_BOX} ${isPassword ? FIELD_BESIDE_TWO_BUTTONS : FIELD_BESIDE_BUTTON}`}
          type={inputType}
          value={value}
          placeholder={placeholder}
          required={required}
          autoComplete={autoComplete}
          onChange={(event) => onChange(event.target.value)}
        />
        <span className={FIELD_BUTTONS}>
          {isPassword && (
            <button
              type="button"
              className={FIELD_ICON_BUTTON}
              aria-label={shown ? 'Hide password' : 'Show password'}
              onClick={() => setShown((s) => !s)}
            >
              {shown ? <EyeOff className="size-3.5" /> : <Eye className="size-3.5" />}
            </button>
          )}
          {value !== '' && (
            <button
              type="button"
              className={FIELD_ICON_BUTTON}
              aria-label="Clear"
              onClick={() => onChange('')}
            >
              <X className="size-3.5" />
            </button>
          )}
        </span>
      </span>
    </label>
  );
}
