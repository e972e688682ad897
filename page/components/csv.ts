// CSV text of a table: comma separated, CR LF between lines, nothing after the last line.
import { cellToText, rowCells } from './tableValues';

export function escapeCsvField(text: string): string {
  if (!/[",\r\n]/.test(text)) return text;
  return `"${text.replace(/"/g, '""')}"`;
}

export function buildCsv(columnLabels: readonly string[], rows: readonly unknown[]): string {
  const lines = [columnLabels.map(escapeCsvField).join(',')];
  for (const row of rows) {
    lines.push(
      rowCells(row)
        .map((cell) => escapeCsvField(cellToText(cell)))
        .join(','),
    );
  }
  return lines.join('\r\n');
}
