// Column widths of one mounted table, resized by dragging a header's handle.
import { useCallback, useEffect, useRef, useState } from 'react';
import { readColumnWidths, writeColumnWidths, type ColumnWidthMap } from './columnWidthStore';

export const DEFAULT_COLUMN_WIDTH = 220;
export const MIN_COLUMN_WIDTH = 80;

interface PressEvent {
  clientX: number;
  preventDefault(): void;
}

export interface ColumnWidths {
  widths: ColumnWidthMap;
  getWidth: (label: string) => number;
  handleMouseDown: (label: string, event: PressEvent) => void;
}

export function useColumnWidths(): ColumnWidths {
  const [widths, setWidths] = useState<ColumnWidthMap>(readColumnWidths);
  const current = useRef(widths);
  // Labels this table has resized; only these are written over the stored map.
  const resized = useRef(new Set<string>());
  const endDrag = useRef<(() => void) | null>(null);

  useEffect(() => () => endDrag.current?.(), []);

  const getWidth = useCallback(
    (label: string) => widths.get(label) ?? DEFAULT_COLUMN_WIDTH,
    [widths],
  );

  const handleMouseDown = useCallback((label: string, event: PressEvent) => {
    event.preventDefault();
    endDrag.current?.();
    const drag = {
      column: label,
      startX: event.clientX,
      startWidth: current.current.get(label) ?? DEFAULT_COLUMN_WIDTH,
    };

    const onMove = (move: MouseEvent) => {
      const next = new Map(current.current);
      next.set(
        drag.column,
        Math.max(MIN_COLUMN_WIDTH, drag.startWidth + (move.clientX - drag.startX)),
      );
      current.current = next;
      resized.current.add(drag.column);
      setWidths(next);
    };
    const detach = () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
      endDrag.current = null;
    };
    function onUp() {
      detach();
      // Merge with what is stored now, so widths another table saved meanwhile survive.
      const stored = readColumnWidths();
      for (const column of resized.current) {
        const width = current.current.get(column);
        if (width !== undefined) stored.set(column, width);
      }
      try {
        writeColumnWidths(stored);
      } catch {
        // A full storage: the widths last for this session, and the next release tries again.
      }
    }

    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    endDrag.current = detach;
  }, []);

  return { widths, getWidth, handleMouseDown };
}
