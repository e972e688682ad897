// Looks shared by the labelled fields.

export const FIELD_CAPTION = 'text-sm font-medium text-gray-700 dark:text-gray-300';

export const FIELD_BOX =
  'w-full rounded-lg border border-gray-300 bg-white px-3 py-2 text-gray-900 shadow-sm ' +
  'outline-none focus:border-blue-500 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100';

export const FIELD_ICON_BUTTON =
  'flex cursor-pointer items-center text-gray-400 hover:text-gray-600 dark:hover:text-gray-300';
