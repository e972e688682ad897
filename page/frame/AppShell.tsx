import { Fragment, useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { AboutDialog } from './AboutDialog';
import { AppFooter } from './AppFooter';
import { Breadcrumb } from './Breadcrumb';
import { makeNavLinks, type Navigate } from './links';
import { navTitle, type NavId } from './navigation';
import { INITIAL_ROUTER_STATE, goBackFrom, navigateTo } from './router';
import { Sidebar } from './Sidebar';
import { useSleepWakeReload } from './useSleepWakeReload';
import { renderView } from './views';

export function AppShell() {
  useSleepWakeReload();
  const [router, setRouter] = useState(INITIAL_ROUTER_STATE);
  const [adminMode, setAdminMode] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);

  const navigate = useCallback<Navigate>((id, values) => {
    setRouter((state) => navigateTo(state, id, values));
  }, []);
  const selectNavItem = useCallback(
    (id: NavId) => {
      if (id === 'about') setAboutOpen(true);
      else navigate(id);
    },
    [navigate],
  );
  const goBack = useCallback(() => setRouter(goBackFrom), []);
  const links = useMemo(() => makeNavLinks(navigate), [navigate]);

  const { current, backStack, params } = router;
  // Every view scrolls in the one main area: a view opens at its top, not where the last was left.
  const main = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    if (main.current) main.current.scrollTop = 0;
  }, [current]);
  return (
    <div className="flex h-screen flex-col bg-gray-50 text-gray-900 dark:bg-gray-950 dark:text-gray-100">
      <div className="flex min-h-0 flex-1">
        <Sidebar
          active={current}
          onSelect={selectNavItem}
          adminMode={adminMode}
          onAdminModeChange={setAdminMode}
        />
        <div className="flex min-w-0 flex-1 flex-col">
          <header className="flex h-16 shrink-0 items-center bg-blue-600 px-8 dark:bg-blue-700">
            <h1 className="truncate text-xl font-semibold text-white">{navTitle(current)}</h1>
          </header>
          <main ref={main} className="flex min-h-0 flex-1 flex-col overflow-y-auto px-8 pt-5 pb-4">
            <Breadcrumb activeNav={current} canGoBack={backStack.length > 0} onBack={goBack} />
            <div className="flex min-h-0 flex-1 flex-col">
              <Fragment key={current}>{renderView(current, { params, adminMode, links })}</Fragment>
            </div>
          </main>
        </div>
      </div>
      <AppFooter />
      <AboutDialog open={aboutOpen} onClose={() => setAboutOpen(false)} />
    </div>
  );
}
