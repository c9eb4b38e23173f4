// Lint rules for the pages and the top-level build configuration (scripts/format-pages.sh
// runs them): ESLint's, typescript-eslint's and eslint-plugin-solid's recommended sets.
import js from '@eslint/js';
import { defineConfig, globalIgnores } from 'eslint/config';
import solid from 'eslint-plugin-solid/configs/typescript';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default defineConfig([
  globalIgnores([
    'dist/',
    'build/',
    'node_modules/',
    'e2e/',
    'bench/',
    'game-server/',
    'host/',
    'scripts/',
    'common/',
    'testkit/',
  ]),
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['pages/**/*.{ts,tsx}'],
    ...solid,
    languageOptions: { globals: globals.browser },
  },
  {
    files: ['*.ts', '*.mjs'],
    languageOptions: { globals: globals.node },
  },
  {
    files: ['*.cjs'],
    languageOptions: { globals: globals.node, sourceType: 'commonjs' },
  },
]);
