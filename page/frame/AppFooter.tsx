import { APP_VERSION } from '../requests/version';
import { MAKER_NAME, MAKER_NOTICE_YEAR } from './about';
import { useActiveConnection } from './useActiveConnection';

const ITEM_CLASSES = 'text-xs font-bold text-gray-500 dark:text-gray-400';

export function AppFooter() {
  const active = useActiveConnection();
  return (
    <footer className="flex shrink-0 items-center justify-between gap-4 border-t border-gray-200 bg-gray-100 px-6 py-1.5 dark:border-gray-800 dark:bg-black">
      <span className={`min-w-0 truncate ${ITEM_CLASSES}`}>
        Connected CDR :{' '}
        <span className="text-blue-600 dark:text-blue-400">
          {active ? active.name : 'No connection selected'}
        </span>
      </span>
      <span className={`flex shrink-0 gap-4 ${ITEM_CLASSES}`}>
        <span>
          Copyright : {MAKER_NAME} {MAKER_NOTICE_YEAR}
        </span>
        <span>Version : {APP_VERSION}</span>
      </span>
    </footer>
  );
}
