// Links between views that only record their calls, for tests of views and their row menus.
import { vi, type Mock } from 'vitest';
import type { NavLinks } from '../views/navLinks';

const LINK_NAMES = {
  onGetEhr: true,
  onViewCompositions: true,
  onGetEhrBySubject: true,
  onGetEhrStatus: true,
  onGetVersionedEhrStatus: true,
  onGetComposition: true,
  onUpdateComposition: true,
  onGetVersionedCompositionRevisionHistory: true,
  onGetVersionedEhrStatusVersionAtTime: true,
  onGetVersionedEhrStatusVersionById: true,
  onGetVersionedComposition: true,
  onGetVersionedCompositionVersionAtTime: true,
  onGetVersionedCompositionVersionById: true,
  onViewTemplate: true,
  onViewExampleComposition: true,
  onViewQuery: true,
  onExecuteQuery: true,
  onDeleteQuery: true,
} satisfies Record<keyof NavLinks, true>;

export type FakeLinks = { [Name in keyof NavLinks]: Mock<NavLinks[Name]> };

/** Every link as a fresh mock function. */
export function fakeLinks(): FakeLinks {
  return Object.fromEntries(
    Object.keys(LINK_NAMES).map((name) => [name, vi.fn()]),
  ) as unknown as FakeLinks;
}
