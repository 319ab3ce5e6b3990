// SPDX-License-Identifier: MIT
// The page's line discipline against a real Linux terminal in canonical
// mode (stty sane iutf8): random key sequences, one key at a time, after the
// same prompt. The reader gets the same bytes, ends of input and interrupts,
// and the screen, drawn through a small 80-column model, is the same.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { Disciplina } = require('../disciplina.js');

const byte = (testo) => Array.from(Buffer.from(testo, 'utf8'));
const invito = byte('\n\tInserisci una parola : ');

// Every key the page's discipline claims, with weights: mostly letters,
// so that lines grow past the 80th column.
const tasti = [
  [byte('y'), 30],
  [byte('a'), 10],
  [byte('è'), 4],
  [byte(' '), 4],
  [[0x09], 6], // Tab
  [[0x7f], 12], // Backspace
  [[0x15], 1], // Ctrl-U
  [[0x12], 1], // Ctrl-R
  [[0x04], 1], // Ctrl-D
  [[0x0d], 2], // Enter
  [[0x0a], 1], // Ctrl-J
  [[0x01], 2], // Ctrl-A, any other control
  [[0x00], 1], // Ctrl-Space
  [byte('\x1b[A'), 1], // an arrow
  [[0x03], 0.3], // Ctrl-C
  [[0x1c], 0.2], // Ctrl-\
];
const totale = tasti.reduce((s, [, p]) => s + p, 0);

// A small seeded generator, so that a failure can be run again.
function generatore(seme) {
  let s = seme >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function sequenze(quante, seme) {
  const caso = generatore(seme);
  const tutte = [];
  for (let i = 0; i < quante; ++i) {
    const lunghezza = 1 + Math.floor(caso() * 90);
    const s = [];
    for (let j = 0; j < lunghezza; ++j) {
      let r = caso() * totale;
      let k = 0;
      while (r >= tasti[k][1]) r -= tasti[k++][1];
      s.push(tasti[k][0]);
    }
    tutte.push(s);
  }
  // The case that once left a gap on the screen: a tab after the line wrapped.
  tutte.push([...Array(54).fill(byte('y')), [0x09], [0x7f], byte('z')]);
  return tutte;
}

// Reads in the discipline's order, joined between ends of input, as a
// terminal hands over one line per read and the discipline several.
function normalizza(letture) {
  const r = [];
  for (const l of letture) {
    if (typeof l === 'string') r.push(l);
    else if (r.length > 0 && Array.isArray(r[r.length - 1])) r[r.length - 1].push(...l);
    else r.push([...l]);
  }
  return r;
}

async function discipline(sequenza) {
  let schermo = [];
  const d = new Disciplina((b) => schermo.push(...b));
  d.uscita([0x0d, ...invito]);
  schermo = [];
  const letture = [];
  for (const tasto of sequenza) {
    d.tastiera(tasto);
    for (;;) {
      const v = await d.leggi(4096, 0);
      if (v === null) break;
      letture.push(v === 'interrotto' ? v : v.length === 0 ? 'fine' : Array.from(v));
      if (v === 'interrotto') break;
    }
    if (letture[letture.length - 1] === 'interrotto') break;
  }
  return { letture, schermo };
}

// An 80-column screen as xterm.js draws it: a character at the last column
// leaves the cursor there until the next one wraps; Backspace stops at the
// first column; tab stops every 8 columns up to the last.
function disegna(b) {
  const testo = Buffer.from(b).toString('utf8');
  const righe = [[]];
  let riga = 0;
  let colonna = 31; // after the prompt
  let acapo = false;
  for (const c of testo) {
    if (c === '\r') {
      colonna = 0;
      acapo = false;
    } else if (c === '\n') {
      riga += 1;
      acapo = false;
    } else if (c === '\b') {
      if (acapo) acapo = false;
      colonna = Math.max(0, colonna - 1);
    } else if (c === '\t') {
      acapo = false;
      colonna = Math.min(79, (colonna | 7) + 1);
    } else {
      if (acapo) {
        riga += 1;
        colonna = 0;
        acapo = false;
      }
      while (righe.length <= riga) righe.push([]);
      righe[riga][colonna] = c;
      if (colonna === 79) acapo = true;
      else colonna += 1;
    }
    while (righe.length <= riga) righe.push([]);
  }
  return righe
    .map((r) =>
      Array.from(r, (c) => c || ' ')
        .join('')
        .trimEnd(),
    )
    .join('\n');
}

test('come un terminale Linux in modo canonico, su 6000 sequenze di tasti', async () => {
  const tutte = sequenze(6000, 20261215);
  const linux = JSON.parse(
    execFileSync('python3', [path.join(__dirname, 'terminale_linux.py')], {
      input: JSON.stringify({ invito, sequenze: tutte }),
      maxBuffer: 1 << 28,
    }),
  );
  assert.strictEqual(linux.length, tutte.length);
  for (let i = 0; i < tutte.length; ++i) {
    const qui = await discipline(tutte[i]);
    assert.deepStrictEqual(
      { letture: normalizza(qui.letture), schermo: disegna(qui.schermo) },
      { letture: normalizza(linux[i].letture), schermo: disegna(linux[i].schermo) },
      `sequenza ${i}: ${JSON.stringify(tutte[i].map((t) => Buffer.from(t).toString('latin1')))}`,
    );
  }
});
