import type { LucideIcon } from 'lucide-react';

export interface ToggleSwitchProps {
  icon: LucideIcon;
  label: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}

export function ToggleSwitch({ icon: Icon, label, checked, onChange }: ToggleSwitchProps) {
  return (
    <div className="flex items-center justify-between gap-3 px-2.5 py-1.5 text-sm text-gray-600 dark:text-gray-300">
      <span className="flex items-center gap-2.5">
        <Icon className="size-4 shrink-0" aria-hidden="true" />
        {label}
      </span>
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-label={label}
        onClick={() => onChange(!checked)}
        className={`relative inline-flex h-5 w-9 shrink-0 cursor-pointer items-center rounded-full transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-blue-500 ${
          checked ? 'bg-blue-600' : 'bg-gray-300 dark:bg-gray-600'
        }`}
      >
        <span
          className={`absolute left-0.5 size-4 rounded-full bg-white shadow transition-transform ${
            checked ? 'translate-x-4' : 'translate-x-0'
          }`}
        />
      </button>
    </div>
  );
}
