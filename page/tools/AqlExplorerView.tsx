// Write an AQL query, fill in its parameters, run it and read the result; a library of saved
// queries sits behind a drop-down.
import { useMemo, useState } from 'react';
import { Play, WandSparkles, X } from 'lucide-react';
import { failureMessage } from '../components/bridge';
import { Button } from '../components/Button';
import { CodeEditor } from '../components/CodeEditor';
import { DiagnosticsPanel } from '../components/DiagnosticsPanel';
import { ErrorLine } from '../components/ErrorLine';
import { extractAqlParameters, formatAql } from '../components/formatters';
import { ResponseArea } from '../components/ResponseArea';
import { textField } from '../views/fieldKinds';
import { ResultCard } from '../views/ResultCard';
import { TabStrip } from '../views/TabStrip';
import { useResultIntoView } from '../views/useResultIntoView';
import { refuse, useViewForm } from '../views/useViewForm';
import { AqlLibraryMenu } from './AqlLibraryMenu';
import { DEFAULT_AQL_QUERY, aqlRunOptions, aqlRunRefusal } from './aqlRun';
import { ParameterPanel } from './ParameterPanel';
import { PARAMETER_PANEL_DEFAULT_WIDTH } from './parameterPanelWidth';
import { SaveQueryDialog } from './SaveQueryDialog';
import {
  addSavedQuery,
  deleteSavedQuery,
  readSavedQueries,
  type SavedQuery,
} from './savedQueryStore';

export interface AqlExplorerViewProps {
  initialQuery?: string;
}

const FIELDS = { query: textField('AQL Query') };
const RESULTS_TAB = 'results';
const RESULT_TABS = [
  { id: RESULTS_TAB, label: 'Results' },
  { id: 'diagnostics', label: 'Diagnostics' },
];
const QUERY_CARD =
  'flex shrink-0 flex-col gap-3 rounded-xl border border-gray-200 bg-white p-4 shadow-sm ' +
  'dark:border-gray-800 dark:bg-gray-950';

export function AqlExplorerView({ initialQuery }: AqlExplorerViewProps) {
  // Kept for names that leave the query, so a value shows again when its name returns.
  const [values, setValues] = useState<Record<string, string>>({});
  const form = useViewForm({
    fields: FIELDS,
    initial: { query: initialQuery ?? DEFAULT_AQL_QUERY },
    // A handed-over query runs at once; one with parameters stops at the first, still empty.
    runAtMount: initialQuery ? 'always' : undefined,
    tabs: { first: RESULTS_TAB },
    checks: [
      ({ query }) => {
        const refusal = aqlRunRefusal(query, extractAqlParameters(query), values);
        return refusal === null ? null : refuse(refusal);
      },
    ],
    request: ({ query }) => aqlRunOptions(query, extractAqlParameters(query), values),
  });
  const { runner } = form;
  const { result } = useResultIntoView<HTMLDivElement>(runner.diagnostics);
  const query = form.values.query;
  const setQuery = (text: string) => form.setValue('query', text);
  const parameters = useMemo(() => extractAqlParameters(query), [query]);
  const [panelWidth, setPanelWidth] = useState(PARAMETER_PANEL_DEFAULT_WIDTH);
  const [library, setLibrary] = useState<SavedQuery[]>(readSavedQueries);
  const [libraryOpen, setLibraryOpen] = useState(false);
  const [saveOpen, setSaveOpen] = useState(false);

  // A library write the storage refuses keeps the library as it was and says so.
  const changeLibrary = (action: string, change: () => SavedQuery[]) => {
    try {
      setLibrary(change());
    } catch (error) {
      runner.setFormError(`The query could not be ${action}: ${failureMessage(error)}`);
    }
  };

  const saveQuery = (name: string) => {
    changeLibrary('saved', () => addSavedQuery(name, query));
    setSaveOpen(false);
  };

  const loadQuery = (entry: SavedQuery) => {
    setQuery(entry.query);
    setLibraryOpen(false);
  };

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-4">
      <form className={QUERY_CARD} onSubmit={form.onSubmit}>
        <div className="flex flex-wrap items-center justify-between gap-2">
          <h2 className="text-base font-semibold text-gray-900 dark:text-gray-100">AQL Query</h2>
          <div className="flex items-center gap-2">
            <Button
              variant="subtle"
              disabled={query.trim() === ''}
              onClick={() => setQuery(formatAql(query.trim()))}
            >
              <WandSparkles className="size-3.5" aria-hidden />
              Format
            </Button>
            <Button
              variant="subtle"
              disabled={query === ''}
              onClick={() => {
                setQuery('');
                runner.setFormError(null);
              }}
            >
              <X className="size-3.5" aria-hidden />
              Clear
            </Button>
            <div className="h-5 w-px bg-gray-200 dark:bg-gray-700" aria-hidden />
            <AqlLibraryMenu
              queries={library}
              open={libraryOpen}
              onOpenChange={setLibraryOpen}
              dialogOpen={saveOpen}
              canSave={query.trim() !== ''}
              onSaveCurrent={() => setSaveOpen(true)}
              onLoad={loadQuery}
              onDelete={(entry) => changeLibrary('deleted', () => deleteSavedQuery(entry.id))}
            />
            <Button type="submit" size="sm" disabled={runner.loading}>
              <Play className="size-3.5" aria-hidden />
              {runner.loading ? 'Running...' : 'Run Query'}
            </Button>
          </div>
        </div>
        <div className="flex h-48 min-h-0">
          <CodeEditor
            value={query}
            onChange={setQuery}
            language="aql"
            placeholder="Enter an AQL query, e.g. SELECT e/ehr_id/value AS ehr_id FROM EHR e"
            className="min-w-0 flex-1"
          />
          {parameters.length > 0 && (
            <ParameterPanel
              names={parameters}
              values={values}
              onValueChange={(name, value) =>
                setValues((current) => ({ ...current, [name]: value }))
              }
              width={panelWidth}
              onWidthChange={setPanelWidth}
            />
          )}
        </div>
        <ErrorLine message={runner.errorLine} />
      </form>

      <div ref={result} className="flex min-h-[24rem] flex-1 flex-col gap-3">
        <TabStrip tabs={RESULT_TABS} current={form.tab ?? RESULTS_TAB} onChange={form.setTab} />
        {form.tab === RESULTS_TAB ? (
          <ResponseArea
            state={runner}
            options={{
              showDiagnostics: false,
              durationMs: runner.diagnostics?.durationMs,
              enableCsvExport: true,
              csvFileName: 'aql-results.csv',
            }}
          />
        ) : (
          <ResultCard>
            {runner.diagnostics ? (
              <DiagnosticsPanel diagnostics={runner.diagnostics} />
            ) : (
              <p className="text-sm text-gray-500 dark:text-gray-400">No diagnostics yet.</p>
            )}
          </ResultCard>
        )}
      </div>
      <SaveQueryDialog open={saveOpen} onSave={saveQuery} onCancel={() => setSaveOpen(false)} />
    </div>
  );
}
