// A stored query's text as its reply gives it, or a line saying what brings it.
import type { ReactNode } from 'react';
import { CodeViewer } from '../components/CodeViewer';
import { ResultCard } from '../views/ResultCard';

export interface QueryTextCardProps {
  title?: string;
  actions?: ReactNode;
  /** The reply's query text; null while there is none. */
  text: string | null;
  /** Shown while there is no text. */
  absent: string;
}

export function QueryTextCard({ title, actions, text, absent }: QueryTextCardProps) {
  return (
    <ResultCard title={title} actions={actions}>
      {text === null ? (
        <p className="text-sm text-gray-500 dark:text-gray-400">{absent}</p>
      ) : (
        <CodeViewer content={text} language="aql" label="Query text" />
      )}
    </ResultCard>
  );
}
