// SPDX-License-Identifier: MIT
// The page's keyboard: which keydowns send bytes themselves, and which are
// left to the browser (focus, copy, paste) or to the input that follows.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { differenza } = require('../entrata.js');
const { sequenza } = require('../tasti.js');

// A keydown as the browser reports it.
function evento(key, altro = {}) {
  const { altgr = false, ...campi } = altro;
  return {
    key,
    code: '',
    keyCode: 0,
    ctrlKey: false,
    altKey: false,
    shiftKey: false,
    metaKey: false,
    isComposing: false,
    getModifierState: (m) => m === 'AltGraph' && altgr,
    ...campi,
  };
}

const casi = [
  // name, key, fields, options, what is sent (null: left to the browser)
  ['lettera', 'a', {}, {}, 'a'],
  ['maiuscola', 'A', { shiftKey: true }, {}, 'A'],
  ['e_accentata', 'è', {}, {}, 'è'],
  ['emoji', '😀', {}, {}, '😀'],
  ['invio', 'Enter', {}, {}, '\r'],
  ['backspace', 'Backspace', {}, {}, '\x7f'],
  ['ctrl_backspace', 'Backspace', { ctrlKey: true }, {}, '\b'],
  ['esc', 'Escape', {}, {}, '\x1b'],
  ['freccia', 'ArrowUp', {}, {}, '\x1b[A'],
  ['maiusc_freccia', 'ArrowUp', { shiftKey: true }, {}, '\x1b[1;2A'],
  ['inizio', 'Home', {}, {}, '\x1b[H'],
  ['canc', 'Delete', {}, {}, '\x1b[3~'],
  ['f1', 'F1', {}, {}, '\x1bOP'],
  ['f5', 'F5', {}, {}, '\x1b[15~'],
  ['ctrl_f5', 'F5', { ctrlKey: true }, {}, '\x1b[15;5~'],
  ['alt_x', 'x', { altKey: true }, {}, '\x1bx'],
  ['opzione_su_mac', '≈', { altKey: true }, { mac: true }, '≈'],
  ['altgr_windows', '€', { ctrlKey: true, altKey: true }, {}, '€'],
  ['altgr_linux', '[', { altgr: true }, {}, '['],
  ['ctrl_c', 'c', { ctrlKey: true, code: 'KeyC' }, {}, '\x03'],
  ['ctrl_c_alfabeto_cirillico', 'с', { ctrlKey: true, code: 'KeyC' }, {}, '\x03'],
  ['ctrl_d', 'd', { ctrlKey: true }, {}, '\x04'],
  ['ctrl_barra_rovescia', '\\', { ctrlKey: true }, {}, '\x1c'],
  ['ctrl_spazio', ' ', { ctrlKey: true }, {}, '\x00'],
  ['ctrl_c_con_selezione', 'c', { ctrlKey: true }, { selezione: true }, null],
  ['ctrl_maiusc_c', 'C', { ctrlKey: true, shiftKey: true }, {}, null],
  ['ctrl_v', 'v', { ctrlKey: true }, {}, null],
  ['maiusc_ins', 'Insert', { shiftKey: true }, {}, null],
  ['ctrl_ins', 'Insert', { ctrlKey: true }, {}, null],
  ['cmd_c', 'c', { metaKey: true }, { mac: true }, null],
  ['ctrl_meno_ingrandimento', '-', { ctrlKey: true }, {}, null],
  ['tab', 'Tab', {}, {}, null],
  ['maiusc_tab', 'Tab', { shiftKey: true }, {}, null],
  ['tasto_morto', 'Dead', {}, {}, null],
  ['tasto_229', 'Unidentified', { keyCode: 229 }, {}, null],
  ['in_composizione', 'a', { isComposing: true }, {}, null],
  ['solo_maiusc', 'Shift', { shiftKey: true }, {}, null],
];

for (const [nome, key, campi, opzioni, atteso] of casi) {
  test(nome, () => {
    assert.strictEqual(sequenza(evento(key, campi), opzioni), atteso);
  });
}

test('differenza_del_campo', () => {
  const righe = [
    ['', 'x', 0, 'x'],
    ['ab', 'a', 1, ''],
    ['ab', 'aXb', 1, 'Xb'], // typed in the middle: the end is typed again
    ['caffè', 'caff', 1, ''],
    ['a😀', 'a', 1, ''], // one character, two UTF-16 units
    ['abc', 'abc', 0, ''],
  ];
  for (const [prima, dopo, cancella, inserisci] of righe) {
    assert.deepStrictEqual(differenza(prima, dopo), { cancella, inserisci }, `${prima} -> ${dopo}`);
  }
});
