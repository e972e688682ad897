import { describe, expect, it } from 'vitest';
import { NAV_BOTTOM_ITEMS, NAV_GROUPS, NAV_IDS, NAV_INDEX, titleFromNavId } from './navigation';

describe('navigation table', () => {
  it('indexes every id once, the bottom list without a group', () => {
    const tableIds = [...NAV_GROUPS.flatMap((g) => g.items), ...NAV_BOTTOM_ITEMS].map((i) => i.id);
    expect(new Set(tableIds).size).toBe(tableIds.length);
    expect([...tableIds].sort()).toEqual([...NAV_IDS].sort());
    expect(NAV_INDEX.size).toBe(NAV_IDS.length);
    expect(NAV_INDEX.get('settings')).toEqual({ itemLabel: 'Settings', itemId: 'settings' });
    expect(NAV_INDEX.get('docs')?.groupLabel).toBe('Additional Information');
  });

  it('marks only the three delete operations admin-only', () => {
    const adminOnly = NAV_GROUPS.flatMap((g) => g.items).filter((i) => i.adminOnly);
    expect(adminOnly.map((i) => i.id)).toEqual([
      'delete-ehr-by-id',
      'delete-composition',
      'delete-query',
    ]);
  });

  it('gives every item exactly one marker', () => {
    for (const item of [...NAV_GROUPS.flatMap((g) => g.items), ...NAV_BOTTOM_ITEMS]) {
      const markers = [item.method, item.tag, item.icon].filter((m) => m !== undefined);
      expect(markers, item.id).toHaveLength(1);
    }
  });

  it.each([
    ['delete-ehr-by-id', 'Delete ehr by id'],
    ['get-ehr-by-id', 'Get ehr by id'],
    ['delete-composition', 'Delete composition'],
  ])('titleFromNavId(%s) is %s', (id, title) => {
    expect(titleFromNavId(id)).toBe(title);
  });
});
