import { Component, type ErrorInfo, type ReactNode } from 'react';
import { Button } from '../components/Button';
import { ScrollingPre } from '../components/ScrollingPre';
import { reloadPage } from './reloadPage';

interface ErrorBoundaryState {
  error: unknown;
  failed: boolean;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

/** Replaces the whole frame with an error page when drawing it fails. */
export class ErrorBoundary extends Component<{ children: ReactNode }, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): ErrorBoundaryState {
    return { error, failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('Unhandled error in component tree:', error, info.componentStack);
  }

  private readonly reload = () => {
    this.setState({ error: null, failed: false });
    reloadPage();
  };

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="flex h-screen flex-col items-center justify-center gap-4 bg-gray-50 p-8 text-center text-gray-900 dark:bg-gray-950 dark:text-gray-100">
        <h1 className="text-2xl font-semibold">Something went wrong</h1>
        <p className="max-w-md text-sm text-gray-500 dark:text-gray-400">
          The application hit an unexpected error and couldn&apos;t continue rendering this screen.
        </p>
        <ScrollingPre
          label="Error"
          className="max-h-64 w-full max-w-xl overflow-auto rounded-md border border-gray-200 bg-white p-3 text-left font-mono text-xs whitespace-pre-wrap text-red-600 dark:border-gray-700 dark:bg-gray-900 dark:text-red-400"
          text={messageOf(this.state.error)}
        />
        <Button onClick={this.reload}>Reload app</Button>
      </div>
    );
  }
}
