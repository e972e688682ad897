// The values of a query's parameters, beside the editor, with a border that resizes it.
import {
  useEffect,
  useEffectEvent,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
} from 'react';
import { TextField } from '../components/TextField';
import { draggedPanelWidth, PANEL_ROOM, shownPanelWidth } from './parameterPanelWidth';

export interface ParameterPanelProps {
  names: readonly string[];
  values: Readonly<Record<string, string>>;
  onValueChange: (name: string, value: string) => void;
  width: number;
  onWidthChange: (width: number) => void;
}

interface Drag {
  startX: number;
  startWidth: number;
}

export function ParameterPanel({
  names,
  values,
  onValueChange,
  width,
  onWidthChange,
}: ParameterPanelProps) {
  const [drag, setDrag] = useState<Drag | null>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const follow = useEffectEvent((d: Drag, x: number) =>
    onWidthChange(draggedPanelWidth(d.startWidth, d.startX, x)),
  );

  // Follows the pointer anywhere in the window until the button is released or the view is left.
  useEffect(() => {
    if (!drag) return;
    const onMove = (event: MouseEvent) => follow(drag, event.clientX);
    const onUp = () => setDrag(null);
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    return () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
    };
  }, [drag]);

  // A drag starts from the width the panel shows, which a narrow row may hold below its own.
  const startDrag = (event: ReactMouseEvent) => {
    event.preventDefault();
    const shown = panelRef.current?.getBoundingClientRect().width ?? 0;
    setDrag({ startX: event.clientX, startWidth: shownPanelWidth(width, shown) });
  };

  return (
    <>
      <div
        data-testid="parameter-panel-handle"
        role="separator"
        aria-orientation="vertical"
        aria-label="Resize parameters"
        onMouseDown={startDrag}
        className="group flex w-3 shrink-0 cursor-col-resize justify-center"
      >
        <div className="w-px bg-gray-200 group-hover:bg-blue-500 dark:bg-gray-700" />
      </div>
      <div
        ref={panelRef}
        data-testid="parameter-panel"
        // Its own width where the row has room for it; never more than leaves the editor half.
        style={{ width, maxWidth: PANEL_ROOM }}
        className="flex shrink-0 flex-col gap-3 overflow-y-auto pr-1"
      >
        <h3 className="text-sm font-semibold text-gray-900 dark:text-gray-100">Parameters</h3>
        {names.map((name) => (
          <TextField
            key={name}
            label={name}
            value={values[name] ?? ''}
            onChange={(value) => onValueChange(name, value)}
            placeholder={`Value for ${name}`}
            required
          />
        ))}
      </div>
    </>
  );
}
