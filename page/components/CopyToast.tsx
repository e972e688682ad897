export interface CopyToastProps {
  label: string | null | undefined;
}

export function CopyToast({ label }: CopyToastProps) {
  if (!label) return null;
  return (
    <div
      role="status"
      className="fixed right-6 bottom-6 z-50 rounded-md border border-gray-200 bg-white px-3 py-2 text-sm text-gray-700 shadow-lg dark:border-gray-700 dark:bg-gray-800 dark:text-gray-200"
    >
      {label} copied to clipboard
    </div>
  );
}
