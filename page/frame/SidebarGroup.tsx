import { ChevronDown } from 'lucide-react';
import { openExternalUrl } from '../components/bridge';
import { isCollapsible, type NavGroup, type NavId } from './navigation';
import { NavItemButton } from './NavItemButton';

export interface SidebarGroupProps {
  group: NavGroup;
  active: NavId;
  adminMode: boolean;
  isCollapsed: boolean;
  onToggleGroup: () => void;
  onSelect: (id: NavId) => void;
}

const TITLE_CLASSES =
  'text-[11px] font-semibold uppercase tracking-wider text-gray-500 dark:text-gray-400';

export function SidebarGroup({
  group,
  active,
  adminMode,
  isCollapsed,
  onToggleGroup,
  onSelect,
}: SidebarGroupProps) {
  const items = group.items.filter((item) => adminMode || !item.adminOnly);
  return (
    <section>
      {group.separatorBefore && <hr className="mb-3 border-gray-200 dark:border-gray-800" />}
      {isCollapsible(group) ? (
        <button
          type="button"
          onClick={onToggleGroup}
          aria-expanded={!isCollapsed}
          className={`flex w-full cursor-pointer items-center justify-between rounded-md px-2.5 py-1 hover:bg-gray-100 focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-blue-500 dark:hover:bg-gray-800 ${TITLE_CLASSES}`}
        >
          {group.label}
          <ChevronDown
            className={`size-3.5 transition-transform ${isCollapsed ? '-rotate-90' : ''}`}
            aria-hidden="true"
          />
        </button>
      ) : (
        <h2 className={`px-2.5 py-1 ${TITLE_CLASSES}`}>{group.label}</h2>
      )}
      {!isCollapsed && (
        <ul className="mt-1 space-y-0.5">
          {items.map((item) => (
            <li key={item.id}>
              <NavItemButton
                item={item}
                active={item.id === active}
                onClick={() => {
                  if (item.externalUrl) void openExternalUrl(item.externalUrl);
                  else onSelect(item.id);
                }}
              />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
