// The code viewer over a JSON value, indented as the lines are needed.
import { CodeViewer } from './CodeViewer';
import { useIndentedJson } from './useIndentedJson';

export function IndentedJsonViewer({ value }: { value: unknown }) {
  const { text, complete, layout } = useIndentedJson(value);
  return (
    <CodeViewer
      content={text}
      language="json"
      indentedJson
      indentedLayout={layout}
      pending={!complete}
    />
  );
}
