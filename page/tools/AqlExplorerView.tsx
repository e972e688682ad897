// Write an AQL query, fill in its parameters, run it and read the result; a library of saved
// queries sits behind a drop-down.
import { useEffect, useEffectEvent, useMemo, useRef, useState, type FormEvent } from 'react';
import { Play, WandSparkles, X } from 'lucide-react';
import { failureMessage } from '../components/bridge';
import { Button } from '../components/Button';
import { CodeEditor } from '../components/CodeEditor';
import { DiagnosticsPanel } from '../components/DiagnosticsPanel';
import { ErrorLine } from '../components/ErrorLine';
import { extractAqlParameters, formatAql } from '../components/formatters';
import { ResponsePanel } from '../components/ResponsePanel';
import { useRequestRunner } from '../requests/useRequestRunner';
import { AqlLibraryMenu } from './AqlLibraryMenu';
import { DEFAULT_AQL_QUERY, prepareAqlRun } from './aqlRun';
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

type ResultTab = 'results' | 'diagnostics';

const CARD =
  'rounded-xl border border-gray-200 bg-white p-4 shadow-sm dark:border-gray-800 dark:bg-gray-950';

export function AqlExplorerView({ initialQuery }: AqlExplorerViewProps) {
  const runner = useRequestRunner();
  const [query, setQuery] = useState(initialQuery ?? DEFAULT_AQL_QUERY);
  const parameters = useMemo(() => extractAqlParameters(query), [query]);
  // Kept for names that leave the query, so a value shows again when its name returns.
  const [values, setValues] = useState<Record<string, string>>({});
  const [panelWidth, setPanelWidth] = useState(PARAMETER_PANEL_DEFAULT_WIDTH);
  const [library, setLibrary] = useState<SavedQuery[]>(readSavedQueries);
  const [libraryOpen, setLibraryOpen] = useState(false);
  const [saveOpen, setSaveOpen] = useState(false);
  const [tab, setTab] = useState<ResultTab>('results');

  const runQuery = (text: string, given: Record<string, string>) => {
    const prepared = prepareAqlRun(text, extractAqlParameters(text), given);
    if ('formError' in prepared) runner.setFormError(prepared.formError);
    else void runner.run(prepared);
  };

  const onSubmit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!runner.loading) runQuery(query, values);
  };

  // Once per view when another view handed over a query, also under a doubled development mount.
  const ranAtMount = useRef(false);
  const runAtMount = useEffectEvent(() => runQuery(query, values));
  useEffect(() => {
    if (ranAtMount.current || !initialQuery) return;
    ranAtMount.current = true;
    runAtMount();
  }, [initialQuery]);

  // A library write the storage refuses keeps the library as it was and says so.
  const changeLibrary = (action: string, change: () => SavedQuery[]): boolean => {
    try {
      setLibrary(change());
      return true;
    } catch (error) {
      runner.setFormError(`The query could not be ${action}: ${failureMessage(error)}`);
      return false;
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
      <form className={`${CARD} flex shrink-0 flex-col gap-3`} onSubmit={onSubmit}>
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

      <div className="flex min-h-[24rem] flex-1 flex-col gap-3">
        <div
          role="tablist"
          className="flex shrink-0 gap-6 border-b border-gray-200 dark:border-gray-700"
        >
          {(['results', 'diagnostics'] as const).map((id) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              onClick={() => setTab(id)}
              className={`-mb-px cursor-pointer border-b-2 px-1 pb-2 text-sm font-medium ${
                tab === id
                  ? 'border-blue-600 text-blue-600 dark:border-blue-400 dark:text-blue-400'
                  : 'border-transparent text-gray-500 hover:text-gray-800 dark:text-gray-400'
              }`}
            >
              {id === 'results' ? 'Results' : 'Diagnostics'}
            </button>
          ))}
        </div>
        {tab === 'results' ? (
          <ResponsePanel
            status={runner.status}
            response={runner.response}
            responseLanguage={runner.responseLanguage}
            responseValue={runner.responseValue}
            showDiagnostics={false}
            durationMs={runner.diagnostics?.durationMs}
            enableCsvExport
            csvFileName="aql-results.csv"
          />
        ) : (
          <div className={CARD}>
            {runner.diagnostics ? (
              <DiagnosticsPanel diagnostics={runner.diagnostics} />
            ) : (
              <p className="text-sm text-gray-500 dark:text-gray-400">No diagnostics yet.</p>
            )}
          </div>
        )}
      </div>
      <SaveQueryDialog open={saveOpen} onSave={saveQuery} onCancel={() => setSaveOpen(false)} />
    </div>
  );
}
