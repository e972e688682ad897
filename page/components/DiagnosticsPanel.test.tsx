import { fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { VIEWER_OVERSCAN_LINES } from './CodeViewer';
import { DiagnosticsPanel } from './DiagnosticsPanel';
import type { RequestDiagnostics } from './types';

const BASE: RequestDiagnostics = {
  method: 'POST',
  url: 'http://127.0.0.1:8080/mostrand/rest/openehr/v1/query/aql',
  headers: { Accept: 'application/json', Authorization: 'Basic <redacted>' },
  requestedAt: '2024-05-01T10:20:30.000Z',
  durationMs: 0,
};

function rowValues(): Array<[string, string]> {
  return [
    ...screen.getByRole('heading', { name: 'Request Diagnostics' }).nextElementSibling!.children,
  ].map((row) => [row.children[0]!.textContent ?? '', row.children[1]!.textContent ?? '']);
}

function Folding({ diagnostics }: { diagnostics: RequestDiagnostics }) {
  const [open, setOpen] = useState(false);
  return (
    <DiagnosticsPanel diagnostics={diagnostics} fold={{ open, onToggle: () => setOpen(!open) }} />
  );
}

describe('DiagnosticsPanel', () => {
  it('lists the request in its rows', () => {
    render(<DiagnosticsPanel diagnostics={BASE} />);
    expect(rowValues()).toEqual([
      ['Method', 'POST'],
      ['URL', BASE.url],
      ['Headers', 'Accept: application/json, Authorization: Basic <redacted>'],
      ['Requested At', '2024-05-01T10:20:30.000Z'],
      ['Duration', '0 ms'],
    ]);
    expect(screen.queryByText('Body')).toBeNull();
  });

  it.each([undefined, ''])('shows no body section for body %j', (body) => {
    render(<DiagnosticsPanel diagnostics={{ ...BASE, body }} />);
    expect(screen.queryByText('Body')).toBeNull();
  });

  it('shows a compact JSON body indented and coloured', () => {
    render(
      <DiagnosticsPanel diagnostics={{ ...BASE, body: '{"q":"<img src=x onerror=alert(1)>"}' }} />,
    );
    const body = screen.getByTestId('diagnostics-body');
    expect(body.textContent).toBe('{\n  "q": "<img src=x onerror=alert(1)>"\n}');
    expect(body.querySelector('img')).toBeNull();
    expect(body.querySelectorAll('span').length).toBe(2);
  });

  it.each([
    ['XML', '<a>\n<b x="1">&amp;</b></a>'],
    ['AQL', "SELECT e FROM EHR e WHERE x = '<b>'"],
    ['damaged JSON', '{"a": 1,}'],
  ])('shows a %s body exactly as sent, without markup', (_name, text) => {
    render(<DiagnosticsPanel diagnostics={{ ...BASE, body: text }} />);
    const body = screen.getByTestId('diagnostics-body');
    expect(body.textContent).toBe(text);
    expect(body.children).toHaveLength(0);
  });

  // An uploaded template runs to megabytes: drawn whole it made the record a thousand windows
  // tall and a click on its entry cost a second.
  const TERMS = Array.from({ length: 1_000 }, (_, i) => `  <term code="at${i}">≥ ${i} – x</term>`);
  const xml = ['<?xml version="1.0"?>', '<template>', ...TERMS, '</template>'].join('\n');
  const json = JSON.stringify({ content: TERMS.map((term, i) => ({ i, term })) });
  it.each([
    ['an XML template, as sent', xml, xml],
    ['a JSON body, indented', json, JSON.stringify(JSON.parse(json), null, 2)],
  ])('draws a large body a screen of lines at a time: %s', (_name, text, shown) => {
    render(<DiagnosticsPanel diagnostics={{ ...BASE, body: text }} />);
    const body = screen.getByTestId('diagnostics-body');
    const lines = [...body.querySelectorAll('[data-line-index]')];
    expect(lines.length).toBeGreaterThan(0);
    expect(lines.length).toBeLessThanOrEqual(2 * VIEWER_OVERSCAN_LINES + 1);
    const drawn = lines.map((line) => line.querySelector('[data-line-code]')?.textContent ?? '');
    expect(drawn).toEqual(shown.split('\n').slice(0, lines.length));
    expect(body.querySelector('template, term')).toBeNull();
  });

  it('ends the rows with the error, then shows the hint after everything else', () => {
    const { container } = render(
      <DiagnosticsPanel
        diagnostics={{
          ...BASE,
          body: '[]',
          errorMessage: 'Request to x failed: refused',
          hint: 'Is the\nserver running?',
        }}
      />,
    );
    const rows = rowValues();
    expect(rows[rows.length - 1]).toEqual(['Error', 'Request to x failed: refused']);
    expect(within(container).getByText('Request to x failed: refused')).toHaveClass('text-red-600');
    const section = container.querySelector('section')!;
    expect(section.lastElementChild!.textContent).toBe('Is the\nserver running?');
  });

  it('folded, names the method and the whole URL, which is also its tooltip', () => {
    const url = `${BASE.url}/ehr/7d44b88c-4199-4bad-97dc-d78268e01398?at=(1)`;
    render(<Folding diagnostics={{ ...BASE, url }} />);
    const line = screen.getByTitle(url);
    expect(line).toHaveTextContent(`POST ${url}`);
    expect(screen.queryByText('Requested At')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: /^Request Diagnostics/ }));
    expect(screen.queryByTitle(url)).toBeNull();
    expect(rowValues()[1]).toEqual(['URL', url]);
  });
});
