// SPDX-License-Identifier: MIT
// The page's line discipline against a POSIX terminal's default settings:
// what the program reads and what the screen gets, for typed bytes.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { Disciplina } = require('../disciplina.js');
const { Scritto } = require('../annunci.js');

const byte = (testo) => Array.from(Buffer.from(testo, 'utf8'));
const testo = (b) => Buffer.from(b).toString('latin1');

function nuova() {
  const schermo = [];
  const d = new Disciplina((b) => schermo.push(...b));
  return { d, schermo: () => testo(schermo) };
}

// Everything the program can read now, read by read; what still waits in
// the queue comes in a task of its own.
async function letture(d) {
  const r = [];
  for (;;) {
    const v = await d.leggi(4096, 0);
    if (v === null && d.incoda > 0) {
      await new Promise((fatto) => setTimeout(fatto, 0));
      continue;
    }
    if (v === null) return r;
    r.push(v === 'interrotto' ? v : testo(v));
    if (v === 'interrotto') return r;
  }
}

const casi = [
  // nome, key mode, typed, reads, screen
  ['riga_con_eco', false, 'ab\r', ['ab\n'], 'ab\r\n'],
  ['riga_incompleta_non_si_legge', false, 'ab', [], 'ab'],
  ['backspace_cancella_un_carattere', false, 'abc\x7fd\r', ['abd\n'], 'abc\b \bd\r\n'],
  ['backspace_su_e_accentata', false, 'caffè\x7f1\r', ['caff1\n'], 'caffè\b \b1\r\n'],
  ['backspace_su_emoji', false, 'a😀\x7f\r', ['a\n'], 'a😀\b \b\r\n'],
  ['backspace_su_riga_vuota', false, '\x7fa\r', ['a\n'], 'a\r\n'],
  ['controllo_in_forma_caret', false, 'a\x1b[Ab\r', ['a\x1b[Ab\n'], 'a^[[Ab\r\n'],
  ['backspace_su_un_controllo', false, 'a\x01\x7f\r', ['a\n'], 'a^A\b \b\b \b\r\n'],
  ['backspace_su_tab', false, 'ab\t\x7f\r', ['ab\n'], 'ab\t\b\b\b\b\b\b\r\n'],
  ['ctrl_u_cancella_la_riga', false, 'abc\x15xy\r', ['xy\n'], 'abc\b \b\b \b\b \bxy\r\n'],
  ['ctrl_d_su_riga_vuota_fine_dati', false, '\x04', [''], ''],
  ['ctrl_d_dopo_testo_consegna_la_riga', false, 'ab\x04', ['ab'], 'ab'],
  ['lf_come_invio', false, 'a\n', ['a\n'], 'a\r\n'],
  ['ctrl_r_mostra_di_nuovo_la_riga', false, 'a\x01\x12b\r', ['a\x01b\n'], 'a^A^R\r\na^Ab\r\n'],
  ['ctrl_c_interrompe', false, 'ab\x03', ['interrotto'], 'ab^C'],
  ['modo_tasto_senza_eco', true, 'x\x1b[A', ['x\x1b[A'], ''],
  ['modo_tasto_cr_diventa_lf', true, '\r', ['\n'], ''],
  ['modo_tasto_backspace_crudo', true, '\x7f\x15\x04', ['\x7f\x15\x04'], ''],
  ['modo_tasto_ctrl_c_interrompe', true, 'x\x03', ['interrotto'], ''],
  // C1 controls could act on the screen: echoed as their bytes.
  ['c1_mostrato_come_byte', false, 'a\u0085b\u009b2J\r', ['a\u0085b\u009b2J\n'], 'a\\xc2\\x85b\\xc2\\x9b2J\r\n'],
  ['backspace_su_un_c1', false, 'a\u0085\x7f\r', ['a\n'], `a\\xc2\\x85${'\b \b'.repeat(8)}\r\n`],
  ['a_con_accento_non_e_c1', false, '\u00e0\r', ['\u00e0\n'], '\u00e0\r\n'],
];

for (const [nome, tasto, scritto, attese, schermo] of casi) {
  test(nome, async () => {
    const t = nuova();
    t.d.modotasto(tasto);
    t.d.tastiera(byte(scritto));
    assert.deepStrictEqual(
      await letture(t.d),
      attese.map((a) => testo(byte(a))),
    );
    assert.strictEqual(t.schermo(), testo(byte(schermo)));
  });
}

test('uscita_lf_diventa_cr_lf', () => {
  const t = nuova();
  t.d.uscita(byte('a\nb\r\n'));
  assert.strictEqual(t.schermo(), 'a\r\nb\r\r\n');
});

test('tab_cancellato_fino_alla_sua_colonna', () => {
  const t = nuova();
  t.d.uscita(byte('\x1b[H\x1b[2J\tInvito : '));
  t.d.tastiera(byte('a\t\x7f'));
  // The prompt ends at column 17, a at 17, the tab goes to 24: back to 18.
  assert.ok(t.schermo().endsWith('a\t' + '\b'.repeat(6)));
});

test('una_lettura_attende_i_tasti', async () => {
  const t = nuova();
  const attesa = t.d.leggi(10, -1);
  t.d.tastiera(byte('ciao\r'));
  assert.strictEqual(testo(await attesa), 'ciao\n');
});

test('una_lettura_scade', async () => {
  const t = nuova();
  t.d.modotasto(true);
  const prima = Date.now();
  assert.strictEqual(await t.d.leggi(10, 30), null);
  assert.ok(Date.now() - prima >= 25);
  t.d.tastiera(byte('x'));
  assert.strictEqual(testo(await t.d.leggi(10, 30)), 'x');
});

test('lettura_limitata_poi_il_resto', async () => {
  const t = nuova();
  t.d.modotasto(true);
  t.d.tastiera(byte('abcdef'));
  assert.strictEqual(testo(await t.d.leggi(4, 0)), 'abcd');
  assert.strictEqual(testo(await t.d.leggi(4, 0)), 'ef');
});

// Keys in bulk in key mode come a slice a read, so that a program working
// through them reads again, and gives the page its turn, every few keys;
// in line mode a read is a line.
test('in_blocco_a_fette_in_modo_tasto_a_righe_in_modo_riga', async () => {
  const t = nuova();
  t.d.modotasto(true);
  const tasti = 'abcdefghij'.repeat(10);
  t.d.tastiera(byte(tasti));
  const fette = await letture(t.d);
  assert.strictEqual(fette.join(''), tasti);
  assert.ok(fette.length > 1 && fette.every((f) => f.length <= 16), fette.map((f) => f.length).join(' '));
  t.d.modotasto(false);
  t.d.tastiera(byte('uno\rdue\r'));
  assert.deepStrictEqual(await letture(t.d), ['uno\n', 'due\n']);
});

// A program runs on without a turn from its start to its first read, and
// from a key it waited for: its time for the page's turn starts then.
test('il_turno_non_viene_dopo_un_attesa_ne_all_avvio', async () => {
  const pausa = () => new Promise((fatto) => setTimeout(fatto, 30));
  const appena = nuova();
  await pausa();
  assert.strictEqual(appena.d.pronti.daturno(), false, "all'avvio");
  const t = nuova();
  t.d.modotasto(true);
  const attesa = t.d.leggi(10, -1);
  await pausa();
  t.d.tastiera(byte('c'));
  assert.strictEqual(testo(await attesa), 'c');
  assert.strictEqual(t.d.pronti.daturno(), false, "dopo un'attesa");
});

test('passando_al_modo_tasto_la_riga_a_meta_si_legge', async () => {
  const t = nuova();
  t.d.tastiera(byte('ab'));
  t.d.modotasto(true);
  assert.deepStrictEqual(await letture(t.d), ['ab']);
});

test('tasti_in_modo_tasto_restano_per_la_riga', async () => {
  const t = nuova();
  t.d.modotasto(true);
  t.d.tastiera(byte('12'));
  t.d.modotasto(false);
  t.d.tastiera(byte('3\r'));
  assert.deepStrictEqual(await letture(t.d), ['123\n']);
  assert.strictEqual(t.schermo(), '3\r\n');
});

test('fine_dati_non_unisce_le_righe', async () => {
  const t = nuova();
  t.d.tastiera(byte('a\r\x04b\r'));
  assert.deepStrictEqual(await letture(t.d), ['a\n', '', 'b\n']);
});

// What a screen reader hears when the program waits: the screen from its
// last clear, or only what came after the last announcement.
test('annuncio_della_schermata_quando_il_programma_attende', async () => {
  const t = nuova();
  const scritto = new Scritto();
  const uscita = (b) => {
    scritto.aggiungi(b);
    t.d.uscita(b);
  };
  let attese = 0;
  t.d.pronti.inattesa = () => {
    attese += 1;
  };
  uscita(byte('vecchia\x1b[H\x1b[2J\x1b[3J\n\tMenu\n\n\tScelta :  '));
  t.d.modotasto(true);
  const tasto = t.d.leggi(10, -1);
  assert.strictEqual(attese, 1);
  assert.strictEqual(scritto.testo(), 'Menu\nScelta :');
  t.d.tastiera(byte('c'));
  await tasto;
  assert.strictEqual(await t.d.leggi(10, 30), null); // a key's further bytes: no announcement
  assert.strictEqual(attese, 1);
  uscita(byte('\n\n\tAttenzione!!\n\tInvito : '));
  assert.strictEqual(scritto.testo(), 'Attenzione!!\nInvito :');
  assert.strictEqual(scritto.testo(), '');
});

test('riga_corrente_come_testo', () => {
  const t = nuova();
  t.d.tastiera(byte('caffè'));
  assert.strictEqual(t.d.rigacorrente(), 'caffè');
  t.d.tastiera(byte('\x7f\r'));
  assert.strictEqual(t.d.rigacorrente(), '');
});

// A Linux line holds 4095 bytes: the rest of what is typed on it is
// dropped, and the line end still ends it.
test('riga_piena_a_4095_byte', async () => {
  const t = nuova();
  t.d.tastiera(byte(`${'x'.repeat(5000)}\r`));
  assert.deepStrictEqual(await letture(t.d), [`${'x'.repeat(4095)}\n`]);
});

// In key mode what the buffer cannot take waits, in order, and is read in
// the end; Ctrl-C acts at once, before what waits.
test('modo_tasto_il_resto_aspetta_ctrl_c_subito', async () => {
  const t = nuova();
  t.d.modotasto(true);
  t.d.tastiera(byte('ab'.repeat(5000)));
  assert.strictEqual((await letture(t.d)).join(''), 'ab'.repeat(5000));
  t.d.tastiera(byte('y'.repeat(100000)));
  t.d.tastiera(byte('\x03'));
  assert.deepStrictEqual(await letture(t.d), ['interrotto']);
});
