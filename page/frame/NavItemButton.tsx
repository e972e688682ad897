import type { NavItem } from './navigation';
import { MethodBadge, TagBadge } from './badges';

export interface NavItemButtonProps {
  item: NavItem;
  active: boolean;
  onClick: () => void;
}

export function NavItemButton({ item, active, onClick }: NavItemButtonProps) {
  const Icon = item.icon;
  return (
    <button
      type="button"
      onClick={onClick}
      aria-current={active ? 'page' : undefined}
      className={`flex w-full cursor-pointer items-center gap-2.5 rounded-md px-2.5 py-1.5 text-left text-sm transition-colors focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-blue-500 ${
        active
          ? 'bg-blue-50 font-medium text-blue-700 dark:bg-blue-500/10 dark:text-blue-300'
          : 'text-gray-600 hover:bg-gray-100 hover:text-gray-900 dark:text-gray-300 dark:hover:bg-gray-800 dark:hover:text-gray-100'
      }`}
    >
      {item.method ? (
        <MethodBadge method={item.method} />
      ) : item.tag ? (
        <TagBadge tag={item.tag} />
      ) : Icon ? (
        <Icon className="size-4 shrink-0" aria-hidden="true" />
      ) : null}
      <span className="min-w-0 flex-1 truncate">{item.label}</span>
    </button>
  );
}
