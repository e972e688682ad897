import { useCallback, useEffect, useRef, useState } from 'react';
import { writeClipboardText } from './bridge';

export const TOAST_DURATION_MS = 1500;

export interface CopyToastState {
  copiedLabel: string | null;
  copy: (text: string, label: string) => Promise<void>;
}

/**
 * Copies a text and shows "<label> copied to clipboard" for TOAST_DURATION_MS. Each copy
 * restarts the timer, so an earlier copy's timer never hides a later notice.
 */
export function useCopyToast(): CopyToastState {
  const [copiedLabel, setCopiedLabel] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = null;
    };
  }, []);

  const copy = useCallback(async (text: string, label: string) => {
    try {
      await writeClipboardText(text);
    } catch {
      return;
    }
    if (!mounted.current) return;
    if (timer.current !== null) clearTimeout(timer.current);
    setCopiedLabel(label);
    timer.current = setTimeout(() => {
      timer.current = null;
      setCopiedLabel(null);
    }, TOAST_DURATION_MS);
  }, []);

  return { copiedLabel, copy };
}
