// Loads the Dashboard's counts once per mount; whatever arrives after the view is left is dropped.
import { useEffect, useState } from 'react';
import { failureMessage } from '../components/bridge';
import { getEffectiveSettings } from '../requests/connectionStore';
import { fetchDashboardCounts } from './dashboardCounts';

export const NO_CDR_URL_DASHBOARD = 'Set the CDR URL in Settings to see dashboard stats.';

export interface DashboardStats {
  ehrCount: number | null;
  compositionCount: number | null;
  templateCount: number | null;
  loading: boolean;
  error: string | null;
}

const LOADING: DashboardStats = {
  ehrCount: null,
  compositionCount: null,
  templateCount: null,
  loading: true,
  error: null,
};

async function loadStats(): Promise<DashboardStats> {
  try {
    const settings = await getEffectiveSettings();
    if (settings.cdrUrl === '') return { ...LOADING, loading: false, error: NO_CDR_URL_DASHBOARD };
    return { ...(await fetchDashboardCounts(settings)), loading: false, error: null };
  } catch (error) {
    return { ...LOADING, loading: false, error: failureMessage(error) };
  }
}

export function useDashboardStats(): DashboardStats {
  const [stats, setStats] = useState<DashboardStats>(LOADING);
  useEffect(() => {
    let mounted = true;
    void loadStats().then((loaded) => {
      if (mounted) setStats(loaded);
    });
    return () => {
      mounted = false;
    };
  }, []);
  return stats;
}
