import { titleFromNavId, type NavId } from './navigation';

export function ComingSoonView({ navId }: { navId: NavId }) {
  return (
    <div className="flex min-h-64 flex-1 flex-col items-center justify-center gap-2 rounded-xl border border-dashed border-gray-300 p-12 text-center dark:border-gray-700">
      <h2 className="text-lg font-semibold text-gray-500 dark:text-gray-400">Coming soon</h2>
      <p className="max-w-sm text-sm text-gray-500 dark:text-gray-400">
        {titleFromNavId(navId)} hasn&apos;t been built yet.
      </p>
    </div>
  );
}
