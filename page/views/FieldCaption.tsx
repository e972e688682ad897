import type { FieldLabel } from './fieldKinds';

/** A field's label, with its note in lighter, normal-weight type. */
export function FieldCaption({ label }: { label: FieldLabel }) {
  if (!label.note) return label.text;
  return (
    <>
      {label.text}{' '}
      <span className="font-normal text-gray-400 dark:text-gray-500">{label.note}</span>
    </>
  );
}
