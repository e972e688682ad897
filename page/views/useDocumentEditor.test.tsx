import { act, renderHook } from '@testing-library/react';
import type { ChangeEvent } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { useDocumentEditor } from './useDocumentEditor';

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
