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

// An edit in the middle of the line (the caret moved back, then text
// typed or removed) reaches the program as the line a terminal would hold:
// its control characters and C1 themselves, nothing before the caret lost.
// Each case: what was typed, the caret's place in the field's text, what
// the field then holds there, and the line's bytes as the program reads it.
test('modifica_a_meta_riga', async () => {
  const { Disciplina } = require('../disciplina.js');
  const { modifica } = require('../entrata.js');
  const casi = [
    ['dopo_la_a_prima_di_un_controllo', 'a\x01b', 1, 'x', 'ax\x01b'],
    ['in_testa_prima_di_esc', 'a\x1bb', 0, 'x', 'xa\x1bb'],
    ['in_testa_prima_di_un_c1', 'a\u0085', 0, 'x', 'xa\u0085'],
    ['prima_di_una_lettera_accentata', 'caffè', 4, 'x', 'caffxè'],
    ['tolta_una_lettera_a_meta', 'ab\x01c', 1, '-', 'a\x01c'],
    ['in_fondo_come_sempre', 'a\x01', 3, 'z', 'a\x01z'],
    ['tra_due_controlli', '\x01\x02', 2, 'y', '\x01y\x02'],
  ];
  for (const [nome, scritto, caret, inserito, atteso] of casi) {
    const d = new Disciplina(() => {});
    d.tastiera(scritto);
    const forme = d.riga.forme();
    const vista = forme.map((f) => f.vista).join('');
    const campo = [...vista];
    if (inserito === '-') campo.splice(caret, 1);
    else campo.splice(caret, 0, inserito);
    const { cancella, inserisci, coda } = modifica(forme, campo.join(''));
    d.tastiera('\x7f'.repeat(cancella) + inserisci);
    if (coda.length > 0) d.tastiera(Uint8Array.from(coda));
    d.tastiera('\r');
    const letto = await d.leggi(4096, 0);
    assert.strictEqual(Buffer.from(letto).toString('hex'), Buffer.from(`${atteso}\n`).toString('hex'), nome);
  }
});
