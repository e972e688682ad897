// Write an AQL query, fill in its parameters, run it and read the result; a library of saved
// queries sits behind a drop-down.
import { Play } from 'lucide-react';
import { useMemo, useState } from 'react';
import { DiagnosticsPanel } from '../components/DiagnosticsPanel';
import { extractAqlParameters } from '../components/formatters';
import { AQL_DOCUMENT } from '../views/documentKinds';
import { EditorCardLayout } from '../views/EditorCardLayout';
import { ResultCard } from '../views/ResultCard';
import { RESPONSE_TAB } from '../views/resultTabs';
import { RUN_QUERY_LABELS } from '../views/submitLabels';
import { useDocumentForm } from '../views/useDocumentForm';
import { refuse } from '../views/useViewForm';
import { AqlLibraryMenu } from './AqlLibraryMenu';
import { DEFAULT_AQL_QUERY, aqlRunOptions, aqlRunRefusal } from './aqlRun';
import { ParameterPanel } from './ParameterPanel';
import { PARAMETER_PANEL_DEFAULT_WIDTH } from './parameterPanelWidth';
import { SaveQueryDialog } from './SaveQueryDialog';
import { useAqlLibrary } from './useAqlLibrary';

export interface AqlExplorerViewProps {
  initialQuery?: string;
}

const TABS = [
  { id: RESPONSE_TAB, label: 'Results' },
  { id: 'diagnostics', label: 'Diagnostics' },
];

export function AqlExplorerView({ initialQuery }: AqlExplorerViewProps) {
  // Kept for names that leave the query, so a value shows again when its name returns.
  const [values, setValues] = useState<Record<string, string>>({});
  const [panelWidth, setPanelWidth] = useState(PARAMETER_PANEL_DEFAULT_WIDTH);
  const form = useDocumentForm({
    fields: {},
    initialContent: initialQuery ?? DEFAULT_AQL_QUERY,
    // A handed-over query runs at once; one with parameters stops at the first, still empty.
    runAtMount: initialQuery ? 'always' : undefined,
    tabs: { first: RESPONSE_TAB },
    checks: [
      (_, query) => {
        const refusal = aqlRunRefusal(query, extractAqlParameters(query), values);
        return refusal === null ? null : refuse(refusal);
      },
    ],
    request: (_, query) => aqlRunOptions(query, extractAqlParameters(query), values),
  });
  const { runner, editor } = form;
  const parameters = useMemo(() => extractAqlParameters(editor.content), [editor.content]);
  const library = useAqlLibrary({
    query: editor.content,
    onLoad: editor.putContent,
    onError: runner.setFormError,
  });
  return (
    <>
      <EditorCardLayout
        form={form}
        labels={RUN_QUERY_LABELS}
        submitIcon={Play}
        title="AQL Query"
        placeholder="Enter an AQL query, e.g. SELECT e/ehr_id/value AS ehr_id FROM EHR e"
        format={AQL_DOCUMENT}
        toolbar={<AqlLibraryMenu {...library.menu} />}
        side={
          parameters.length > 0 && (
            <ParameterPanel
              names={parameters}
              values={values}
              onValueChange={(name, value) =>
                setValues((current) => ({ ...current, [name]: value }))
              }
              width={panelWidth}
              onWidthChange={setPanelWidth}
            />
          )
        }
        tabs={TABS}
        response={{
          showDiagnostics: false,
          durationMs: runner.diagnostics?.durationMs,
          enableCsvExport: true,
          csvFileName: 'aql-results.csv',
        }}
      >
        <ResultCard>
          {runner.diagnostics ? (
            <DiagnosticsPanel diagnostics={runner.diagnostics} />
          ) : (
            <p className="text-sm text-gray-500 dark:text-gray-400">No diagnostics yet.</p>
          )}
        </ResultCard>
      </EditorCardLayout>
      <SaveQueryDialog {...library.dialog} />
    </>
  );
}
