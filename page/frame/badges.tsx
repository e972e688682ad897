import { METHOD_BADGE_BASE, methodBadgeClasses } from '../components/methodBadges';

export function MethodBadge({ method }: { method: string }) {
  return <span className={`shrink-0 ${methodBadgeClasses(method)}`}>{method}</span>;
}

export function TagBadge({ tag }: { tag: string }) {
  return (
    <span className={`shrink-0 ${METHOD_BADGE_BASE} bg-gray-400 dark:bg-gray-600`}>{tag}</span>
  );
}
