import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { repairColumnWidths } from './components/columnWidthStore';
import { AppShell } from './frame/AppShell';
import { ErrorBoundary } from './frame/ErrorBoundary';
import './styles.css';

try {
  // Before anything writes: a width map past its bounds would leave the other records no room.
  repairColumnWidths();
} catch {
  // Left as it was; the next column resized writes the map within its bounds.
}

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <ErrorBoundary>
        <AppShell />
      </ErrorBoundary>
    </StrictMode>,
  );
}
