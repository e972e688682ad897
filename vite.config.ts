import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The page runs inside WebKitGTK 2.50 (Safari 18 level engine).
export default defineConfig({
  root: 'page',
  base: './',
  plugins: [react(), tailwindcss()],
  build: {
    target: 'safari16',
    outDir: '../build/page-dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
  },
  test: {
    root: '.',
    environment: 'jsdom',
    include: ['page/**/*.test.{ts,tsx}', 'tests/cdr/**/*.test.ts'],
    setupFiles: ['page/test/setup.ts'],
    // Typing-heavy component tests run far slower on a busy machine than alone.
    testTimeout: 20_000,
  },
});
