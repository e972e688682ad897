// The code viewer over a JSON value, indented as the lines are needed.
import { CodeViewer } from './CodeViewer';
import { useIndentedJson } from './useIndentedJson';

export function IndentedJsonViewer({ value, label }: { value: unknown; label: string }) {
  const { text, complete, layout } = useIndentedJson(value);
  return (
    <CodeViewer
      content={text}
      language="json"
      label={label}
      indentedJson
      indentedLayout={layout}
      pending={!complete}
    />
  );
}
