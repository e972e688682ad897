import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import { readdirSync } from 'node:fs';

// The floors of the page (ARCHITECTURE.md): each folder names the folders it may import from; the
// others, a folder added later included, are closed to it. `page/test` and `page/main.tsx` may
// import anything; a test may also import `page/test`; nothing in `page/` imports `tests/`.
const PAGE_FLOORS = {
  components: [],
  requests: ['components'],
  views: ['components', 'requests'],
  resources: ['components', 'requests', 'views'],
  tools: ['components', 'requests', 'views'],
  frame: ['components', 'requests', 'views', 'resources', 'tools'],
};
const OPEN_TO_ALL = ['assets'];
const PAGE_FOLDERS = readdirSync(new URL('./page', import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);
const TEST_FILES = '*.test.{ts,tsx}';

const NO_TESTS = { regex: '^(\\.\\./)+tests/', message: 'The page does not import the tests.' };

function floorRule(folder, extraAllowed = []) {
  const allowed = [folder, ...PAGE_FLOORS[folder], ...OPEN_TO_ALL, ...extraAllowed];
  const closed = PAGE_FOLDERS.filter((name) => !allowed.includes(name));
  const floor = {
    regex: `^(\\.\\./)+(${closed.join('|')})(/|$)`,
    message: `page/${folder} imports only from ${allowed.map((name) => `page/${name}`).join(', ')} (ARCHITECTURE.md, Rooms).`,
  };
  const patterns = closed.length > 0 ? [floor, NO_TESTS] : [NO_TESTS];
  return { 'no-restricted-imports': ['error', { patterns }] };
}

const floorBlocks = Object.keys(PAGE_FLOORS).flatMap((folder) => [
  {
    files: [`page/${folder}/**/*.{ts,tsx}`],
    ignores: [`page/${folder}/**/${TEST_FILES}`],
    rules: floorRule(folder),
  },
  { files: [`page/${folder}/**/${TEST_FILES}`], rules: floorRule(folder, ['test']) },
]);

export default tseslint.config(
  { ignores: ['build*/**', 'node_modules/**', 'page-dist/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['page/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
    },
  },
  ...floorBlocks,
  {
    files: ['tests/**/*.ts', '*.config.{js,ts}'],
    languageOptions: { globals: globals.node },
  },
  {
    rules: {
      // Control characters are matched on purpose: escaping and header checks.
      'no-control-regex': 'off',
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_' },
      ],
    },
  },
);
