// The floating menu of row actions.
import type { ReactNode } from 'react';

export interface ContextMenuItem {
  label: string;
  icon?: ReactNode;
  disabled?: boolean;
  onSelect: () => void;
}

export const MENU_WIDTH_ALLOWANCE = 200;
export const MENU_ITEM_HEIGHT = 34;

/** Where the menu goes: at the pointer, moved left and up as needed to stay inside the window. */
export function menuPosition(
  x: number,
  y: number,
  itemCount: number,
  windowWidth: number,
  windowHeight: number,
): { left: number; top: number } {
  return {
    left: Math.max(0, Math.min(x, windowWidth - MENU_WIDTH_ALLOWANCE)),
    top: Math.max(0, Math.min(y, windowHeight - MENU_ITEM_HEIGHT * itemCount - 8)),
  };
}

export interface ContextMenuProps {
  x: number;
  y: number;
  items: readonly ContextMenuItem[];
  onSelect: (item: ContextMenuItem) => void;
}

export function ContextMenu({ x, y, items, onSelect }: ContextMenuProps) {
  const { left, top } = menuPosition(x, y, items.length, window.innerWidth, window.innerHeight);
  return (
    <div
      role="menu"
      className="fixed z-50 min-w-[190px] overflow-hidden rounded-md border border-gray-200 bg-white py-1 shadow-lg dark:border-gray-700 dark:bg-gray-800"
      style={{ left, top }}
    >
      {items.map((item, index) => (
        <button
          key={index}
          type="button"
          role="menuitem"
          disabled={item.disabled === true}
          className="flex w-full items-center gap-2 px-3 py-1.5 text-left text-sm text-gray-700 enabled:hover:bg-gray-100 disabled:cursor-not-allowed disabled:text-gray-300 dark:text-gray-200 dark:enabled:hover:bg-gray-700 dark:disabled:text-gray-600"
          onClick={() => onSelect(item)}
        >
          {item.icon}
          <span>{item.label}</span>
        </button>
      ))}
    </div>
  );
}
