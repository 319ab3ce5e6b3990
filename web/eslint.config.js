// SPDX-License-Identifier: MIT
// ESLint's recommended rules for the page and its tests. The page's scripts
// run in one window, each giving one global to those after it.
'use strict';

const js = require('@eslint/js');
const globals = require('globals');

const parti = Object.fromEntries(
  [
    'Terminal',
    'Riga',
    'Pronti',
    'Coda',
    'Disciplina',
    'Tasti',
    'Entrata',
    'Caratteri',
    'Memoria',
    'Misura',
    'Adattamento',
    'Annunci',
    'Terminale',
    'Comandi',
    'Programma',
    'avviacontrollodati',
    'controllodaticompilato',
  ].map((nome) => [nome, 'readonly']),
);

module.exports = [
  { ignores: ['node_modules/**'] },
  js.configs.recommended,
  // A caught error that is not used is the usual way to say it is expected.
  { rules: { 'no-unused-vars': ['error', { caughtErrors: 'none' }] } },
  {
    files: ['*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.browser, ...parti, module: 'readonly', require: 'readonly' },
    },
  },
  { files: ['servizio.js'], languageOptions: { globals: globals.serviceworker } },
  {
    files: ['prove/**/*.js', 'rilascio.js', 'incorpora.js', 'unisci.js', 'eslint.config.js'],
    // (the tests' functions that run in the page see the window's globals)
    languageOptions: { sourceType: 'commonjs', globals: { ...globals.node, ...globals.browser } },
  },
];
