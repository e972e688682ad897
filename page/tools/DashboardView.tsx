// The first view: three live counts of the connected CDR.
import type { LucideIcon } from 'lucide-react';
import { FileText, IdCard, LayoutTemplate } from 'lucide-react';
import { ErrorLine } from '../components/ErrorLine';
import { useDashboardStats } from './useDashboardStats';

interface StatCardProps {
  label: string;
  icon: LucideIcon;
  accent: string;
  value: number | null;
  loading: boolean;
}

// Plain decimal digits however large: String() would write 1e21 as "1e+21".
const PLAIN_DIGITS = new Intl.NumberFormat('en-US', {
  useGrouping: false,
  maximumFractionDigits: 20,
});

function shownValue(value: number | null, loading: boolean): string {
  if (loading) return '…';
  return value === null ? '—' : PLAIN_DIGITS.format(value);
}

function StatCard({ label, icon: Icon, accent, value, loading }: StatCardProps) {
  return (
    // Beside its icon the label needs more room than a third of a narrow row gives ("Compositions"
    // overran its card at the default window); there it goes under the icon instead.
    <div
      data-testid="stat-card"
      className="flex flex-col items-start gap-3 rounded-xl border border-gray-200 bg-white p-5 shadow-sm @min-[40rem]:flex-row @min-[40rem]:items-center @min-[40rem]:gap-4 dark:border-gray-800 dark:bg-gray-900"
    >
      <div className={`flex size-11 items-center justify-center rounded-lg ${accent}`}>
        <Icon className="size-6 text-white" aria-hidden />
      </div>
      <div className="min-w-0">
        <p className="text-sm text-gray-500 dark:text-gray-400">{label}</p>
        <p className="text-3xl font-semibold text-gray-900 dark:text-gray-100">
          {shownValue(value, loading)}
        </p>
      </div>
    </div>
  );
}

export function DashboardView() {
  const stats = useDashboardStats();
  const cards = [
    { label: 'EHRs', icon: IdCard, accent: 'bg-blue-600', value: stats.ehrCount },
    {
      label: 'Compositions',
      icon: FileText,
      accent: 'bg-violet-600',
      value: stats.compositionCount,
    },
    {
      label: 'Templates',
      icon: LayoutTemplate,
      accent: 'bg-amber-500',
      value: stats.templateCount,
    },
  ];
  return (
    <div className="flex flex-col">
      <p className="text-sm text-gray-500 dark:text-gray-400">
        Live counts from the connected CDR.
      </p>
      <ErrorLine message={stats.error} className="mt-2" />
      <div className="@container mt-4 grid grid-cols-1 gap-4 sm:grid-cols-3">
        {cards.map((card) => (
          <StatCard key={card.label} {...card} loading={stats.loading} />
        ))}
      </div>
    </div>
  );
}
