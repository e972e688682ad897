import { act, renderHook } from '@testing-library/react';
import type { ChangeEvent } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { AQL_DOCUMENT, JSON_DOCUMENT, type DocumentFormat } from './documentKinds';
import { useDocumentEditor, type DocumentEditor } from './useDocumentEditor';

/** A chooser holding the file, as the change event hands it over. */
function choose(file: File): { event: ChangeEvent<HTMLInputElement>; input: HTMLInputElement } {
  const input = document.createElement('input');
  input.type = 'file';
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  return { event: { currentTarget: input } as ChangeEvent<HTMLInputElement>, input };
}

describe('useDocumentEditor file check', () => {
  it('refuses a file the check refuses, keeps the text, and refuses it again when chosen again', async () => {
    const setFormError = vi.fn();
    const checkFile = (text: string) => (text.startsWith('{') ? 'No JSON here.' : null);
    const { result } = renderHook(() => useDocumentEditor(setFormError, { checkFile }));
    act(() => result.current.handleContentChange('<kept/>'));
    const json = new File(['{"a": 1}'], 'a.json');

    for (const attempt of [1, 2]) {
      const { event, input } = choose(json);
      await act(() => result.current.handleFileChange(event));
      expect([attempt, input.value, result.current.content, result.current.fileName]).toEqual([
        attempt,
        '',
        '<kept/>',
        null,
      ]);
    }
    expect(setFormError.mock.calls).toEqual([['No JSON here.'], ['No JSON here.']]);

    await act(() => result.current.handleFileChange(choose(new File(['<a/>'], 'a.xml')).event));
    expect([result.current.content, result.current.fileName]).toEqual(['<a/>', 'a.xml']);
    expect(setFormError).toHaveBeenLastCalledWith(null);
  });
});

describe('useDocumentEditor line ends', () => {
  // Each way a text enters from elsewhere than the text area, handed "a\rb\r\nc".
  const RAW = 'a\rb\r\nc';
  const RAW_FORMAT: DocumentFormat = { ...AQL_DOCUMENT, format: () => RAW };

  it.each<[string, (editor: DocumentEditor) => Promise<void> | void]>([
    ['the first text', () => undefined],
    ['a chosen file', (editor) => editor.handleFileChange(choose(new File([RAW], 'q.aql')).event)],
    ['a text put in (a loaded version, a saved query)', (editor) => editor.putContent(RAW)],
    ['a formatted text', (editor) => editor.handleFormat(RAW_FORMAT)],
  ])('gives %s the line ends of a text area', async (_name, enter) => {
    const { result } = renderHook(() => useDocumentEditor(vi.fn(), { initialContent: RAW }));
    await act(() => enter(result.current));
    expect(result.current.content).toBe('a\nb\nc');
  });
});

describe('useDocumentEditor Format and the error line', () => {
  it.each<[string, DocumentFormat, unknown[][]]>([
    ['a query only replaces the text', AQL_DOCUMENT, []],
    ['JSON clears a message', JSON_DOCUMENT, [[null]]],
  ])('%s', (_name, format, calls) => {
    const setFormError = vi.fn();
    const { result } = renderHook(() => useDocumentEditor(setFormError, { initialContent: ' 1 ' }));
    act(() => result.current.handleFormat(format));
    expect(result.current.content).toBe(format.format('1'));
    expect(setFormError.mock.calls).toEqual(calls);
  });
});
