// Looks shared by the labelled fields.

export const FIELD_CAPTION = 'text-sm font-medium text-gray-700 dark:text-gray-300';

export const FIELD_BOX =
  'w-full rounded-lg border border-gray-300 bg-white px-3 py-2 text-gray-900 shadow-sm ' +
  'outline-none focus:border-blue-500 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100';

export const FIELD_ICON_BUTTON =
  'flex cursor-pointer items-center text-gray-400 hover:text-gray-600 dark:hover:text-gray-300';

// A text field's buttons (clear, show password) stand inside its box at the right: 0.5rem from
// its edge, 0.875rem (their icon) each, 0.25rem apart. The text ends 0.5rem before them, so the
// box's right padding is what they take and that gap, never less: no text runs under them.
export const FIELD_BUTTONS = 'absolute inset-y-0 right-2 flex items-center gap-1';
/** The right padding beside one button: 0.5 + 0.875 + 0.5 rem. */
export const FIELD_BESIDE_BUTTON = 'pr-7.5';
/** The right padding beside two buttons: 0.5 + 2 × 0.875 + 0.25 + 0.5 rem. */
export const FIELD_BESIDE_TWO_BUTTONS = 'pr-12';
