import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { textField } from './fieldKinds';
import { FormLayout } from './FormLayout';
import { CREATE_LABELS } from './submitLabels';
import { refuse, useViewForm } from './useViewForm';

const REFUSAL = 'Fill in the note.';

function NoteView() {
  const form = useViewForm({
    fields: { note: textField('Note') },
    checks: [({ note }) => (note === '' ? refuse(REFUSAL) : null)],
    request: ({ note }) => ({ method: 'POST', path: '/note', body: note }),
  });
  return <FormLayout form={form} labels={CREATE_LABELS} />;
}

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => {
  host.uninstall();
  vi.restoreAllMocks();
});

// The form's column beside the result, 300 pixels tall, scrolled to its top; the error line, once
// there, 200 pixels below its fold.
function layOut() {
  const column = () => document.querySelector('form')?.parentElement;
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (
    this: HTMLElement,
  ) {
    if (this === column()) return { top: 0, bottom: 300 } as DOMRect;
    if (this.textContent === REFUSAL) return { top: 500, bottom: 540 } as DOMRect;
    return { top: 0, bottom: 0 } as DOMRect;
  });
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (
    this: HTMLElement,
  ) {
    return this === column() ? 300 : 0;
  });
}

describe('the form beside the result', () => {
  it("brings a refusal's error line into the form's own column, and no further", async () => {
    const user = userEvent.setup();
    render(<NoteView />);
    layOut();
    await user.click(screen.getByRole('button', { name: 'Create' }));
    expect(screen.getByText(REFUSAL)).toBeInTheDocument();
    expect(document.querySelector('form')?.parentElement?.scrollTop).toBe(240);
    expect(host.requests()).toEqual([]);
  });
});
