import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppShell } from './frame/AppShell';
import { ErrorBoundary } from './frame/ErrorBoundary';
import './styles.css';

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
