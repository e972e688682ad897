import { useEffect, useLayoutEffect, useState } from 'react';
import { ChevronLeft, ChevronRight, Moon, ShieldCheck } from 'lucide-react';
import logoUrl from '../assets/vintrel-logo.svg';
import { NAV_BOTTOM_ITEMS, NAV_GROUPS, NAV_INDEX, isCollapsible, type NavId } from './navigation';
import { NavItemButton } from './NavItemButton';
import { SidebarGroup } from './SidebarGroup';
import { ToggleSwitch } from './ToggleSwitch';
import { applyTheme, readDarkMode, writeDarkMode } from './themeStore';
import { readSidebarCollapsed, writeSidebarCollapsed } from './sidebarStore';

export interface SidebarProps {
  active: NavId;
  onSelect: (id: NavId) => void;
  adminMode: boolean;
  onAdminModeChange: (adminMode: boolean) => void;
}

const FIRST_GROUP = NAV_GROUPS[0]?.label ?? null;

const BAND_BUTTON_CLASSES =
  'flex size-8 cursor-pointer items-center justify-center rounded-md text-white/80 transition-colors hover:bg-white/15 hover:text-white focus-visible:outline-2 focus-visible:outline-white';

/** A full storage must not take the frame down: the flag still holds while the page lives. */
function keepFlag(write: () => void): void {
  try {
    write();
  } catch {
    // The next start reads the flag stored before.
  }
}

export function Sidebar({ active, onSelect, adminMode, onAdminModeChange }: SidebarProps) {
  const [dark, setDark] = useState(readDarkMode);
  const [collapsed, setCollapsed] = useState(readSidebarCollapsed);
  const [openGroup, setOpenGroup] = useState<string | null>(
    () => NAV_INDEX.get(active)?.groupLabel ?? FIRST_GROUP,
  );
  const [shownActive, setShownActive] = useState(active);

  // A new current view opens its own group; a view without a group keeps the open one.
  if (active !== shownActive) {
    setShownActive(active);
    const groupLabel = NAV_INDEX.get(active)?.groupLabel;
    if (groupLabel !== undefined) setOpenGroup(groupLabel);
  }

  // Before the first paint, so a dark start never flashes light.
  useLayoutEffect(() => {
    applyTheme(dark);
    keepFlag(() => writeDarkMode(dark));
  }, [dark]);

  useEffect(() => {
    keepFlag(() => writeSidebarCollapsed(collapsed));
  }, [collapsed]);

  if (collapsed) {
    return (
      <aside className="flex h-full w-14 shrink-0 flex-col items-center border-r border-gray-200 bg-white dark:border-gray-800 dark:bg-gray-900">
        <div className="flex h-16 w-full shrink-0 items-center justify-center bg-blue-700 dark:bg-blue-800">
          <img src={logoUrl} alt="Vintrel" className="size-8 rounded-md" />
        </div>
        <button
          type="button"
          title="Expand sidebar"
          aria-label="Expand sidebar"
          onClick={() => setCollapsed(false)}
          className="mt-2 flex size-8 cursor-pointer items-center justify-center rounded-md text-gray-500 hover:bg-gray-100 hover:text-gray-900 focus-visible:outline-2 focus-visible:outline-blue-500 dark:text-gray-400 dark:hover:bg-gray-800 dark:hover:text-gray-100"
        >
          <ChevronRight className="size-4" aria-hidden="true" />
        </button>
      </aside>
    );
  }

  return (
    <aside className="flex h-full w-96 shrink-0 flex-col border-r border-gray-200 bg-white dark:border-gray-800 dark:bg-gray-900">
      <div className="flex h-16 shrink-0 items-center gap-3 bg-blue-700 px-4 dark:bg-blue-800">
        <img src={logoUrl} alt="Vintrel" className="size-8 rounded-md" />
        <span className="flex-1 text-lg font-semibold text-white">Vintrel</span>
        <button
          type="button"
          title="Collapse sidebar"
          aria-label="Collapse sidebar"
          onClick={() => setCollapsed(true)}
          className={BAND_BUTTON_CLASSES}
        >
          <ChevronLeft className="size-4" aria-hidden="true" />
        </button>
      </div>
      <nav
        aria-label="Main navigation"
        className="sidebar-nav flex-1 space-y-4 overflow-y-auto px-3 py-4"
      >
        {NAV_GROUPS.map((group) => (
          <SidebarGroup
            key={group.label}
            group={group}
            active={active}
            adminMode={adminMode}
            isCollapsed={isCollapsible(group) && openGroup !== group.label}
            onToggleGroup={() =>
              setOpenGroup((open) => (open === group.label ? null : group.label))
            }
            onSelect={onSelect}
          />
        ))}
      </nav>
      <div className="shrink-0 space-y-0.5 border-t border-gray-200 px-3 py-3 dark:border-gray-800">
        {NAV_BOTTOM_ITEMS.map((item) => (
          <NavItemButton
            key={item.id}
            item={item}
            active={item.id === active}
            onClick={() => onSelect(item.id)}
          />
        ))}
        <ToggleSwitch icon={Moon} label="Dark Mode" checked={dark} onChange={setDark} />
        <ToggleSwitch
          icon={ShieldCheck}
          label="Admin Mode"
          checked={adminMode}
          onChange={onAdminModeChange}
        />
      </div>
    </aside>
  );
}
