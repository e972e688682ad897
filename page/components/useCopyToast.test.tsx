import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../test/fakeHost';
import { CopyToast } from './CopyToast';
import { TOAST_DURATION_MS, useCopyToast } from './useCopyToast';

function Harness() {
  const { copiedLabel, copy } = useCopyToast();
  return (
    <>
      <button onClick={() => void copy('e1', 'EHR id')}>ehr</button>
      <button onClick={() => void copy('t1', 'Template id')}>template</button>
      <CopyToast label={copiedLabel} />
    </>
  );
}

let host: FakeHost;
const clipboard: string[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  clipboard.length = 0;
  host = installFakeHost();
  host.on('plugin:clipboard-manager|write_text', (args) => void clipboard.push(String(args.text)));
});

afterEach(() => {
  host.uninstall();
  vi.useRealTimers();
});

async function press(name: string) {
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name }));
  });
}

async function wait(ms: number) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
}

describe('copy notice', () => {
  it('shows the notice for 1,500 ms after a successful write', async () => {
    render(<Harness />);
    await press('ehr');
    expect(clipboard).toEqual(['e1']);
    expect(screen.getByRole('status')).toHaveTextContent('EHR id copied to clipboard');
    await wait(TOAST_DURATION_MS - 1);
    expect(screen.getByRole('status')).toBeInTheDocument();
    await wait(1);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('shows nothing when the write fails', async () => {
    host.on('plugin:clipboard-manager|write_text', () => {
      throw 'no clipboard';
    });
    render(<Harness />);
    await press('ehr');
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('keeps a second notice for its own full time', async () => {
    render(<Harness />);
    await press('ehr');
    await wait(1000);
    await press('template');
    expect(screen.getByRole('status')).toHaveTextContent('Template id copied to clipboard');
    await wait(TOAST_DURATION_MS - 1);
    expect(screen.getByRole('status')).toHaveTextContent('Template id copied to clipboard');
    await wait(1);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('leaves no timer behind when the view goes away', async () => {
    const { unmount } = render(<Harness />);
    await press('ehr');
    expect(vi.getTimerCount()).toBe(1);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
