// SPDX-License-Identifier: MIT
// The page groups an answer's bytes into characters as the program
// shows them: the table that the program's own tests read too.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { caratteri } = require('../caratteri.js');

const righe = fs
  .readFileSync(path.join(__dirname, '..', '..', 'tests', 'caratteri.txt'), 'utf8')
  .split('\n')
  .filter((r) => r.trim() !== '' && !r.startsWith('#'));

test('i byte raggruppati come li mostra il programma', () => {
  assert.ok(righe.length > 20);
  for (const riga of righe) {
    const [nome, ...resto] = riga.trim().split(/\s+/);
    const gruppi = resto
      .join(' ')
      .split('|')
      .map((g) => g.trim());
    const byte = Uint8Array.from(gruppi.join(' ').split(' '), (h) => parseInt(h, 16));
    const visti = caratteri(byte).map((g) => Array.from(g, (b) => b.toString(16).padStart(2, '0')).join(' '));
    assert.deepStrictEqual(visti, gruppi, nome);
  }
});
