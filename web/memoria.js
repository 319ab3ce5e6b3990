// SPDX-License-Identifier: MIT
// The panel «La risposta in memoria»: while an answer is typed, its bytes
// against the limit of 10; after Enter, the answer buffer as the program's
// memory holds it, copied from the WebAssembly memory by the console part.
// Drawn only while the panel is open, at most once a frame.
'use strict';

(function (radice) {
  const LIMITE = 10;
  const MOSTRATI = 64; // cells of a line being typed; the rest is counted

  const esadecimale = (b) => b.toString(16).padStart(2, '0');

  // The bytes in groups, one for each UTF-8 character (a byte that starts
  // no valid character is a group of its own).
  function caratteri(byte) {
    const gruppi = [];
    for (let i = 0; i < byte.length; ) {
      const b = byte[i];
      let n = b >= 0xf0 && b <= 0xf4 ? 4 : b >= 0xe0 ? 3 : b >= 0xc2 && b <= 0xdf ? 2 : 1;
      if (b < 0x80) n = 1;
      let k = 1;
      while (k < n && i + k < byte.length && (byte[i + k] & 0xc0) === 0x80) ++k;
      if (k < n) n = 1;
      gruppi.push(byte.subarray(i, i + n));
      i += n;
    }
    return gruppi;
  }

  // What a group looks like above its cells: the character, or a name for
  // what cannot be shown as it is.
  function etichetta(gruppo) {
    const b = gruppo[0];
    if (gruppo.length === 1 && b === 0x20) return '␣';
    if (gruppo.length === 1 && (b < 0x20 || b === 0x7f)) return `^${String.fromCharCode(b ^ 0x40)}`;
    if (gruppo.length === 1 && b >= 0x80) return '?';
    const c = new TextDecoder().decode(gruppo);
    return /[\u0080-\u009f]/.test(c) ? '?' : c;
  }

  class Memoria {
    constructor(pannello, sommario, celle, nota) {
      this.pannello = pannello;
      this.sommario = sommario;
      this.celle = celle;
      this.nota = nota;
      this.stato = null; // what to draw: {tipo: 'riga'|'memoria', ...}
      this.previsto = false;
    }

    aperto() {
      return !this.pannello.hidden;
    }

    // The line being typed.
    riga(byte) {
      this.stato = { tipo: 'riga', byte: Uint8Array.from(byte) };
      this.disegnapoi();
    }

    // The answer buffer just filled: capienza bytes from the program's
    // memory, memorizzati of a line of totale bytes.
    memoria(byte, memorizzati, totale) {
      this.stato = { tipo: 'memoria', byte: Uint8Array.from(byte), memorizzati, totale };
      this.disegnapoi();
    }

    disegnapoi() {
      if (!this.aperto() || this.previsto) return;
      this.previsto = true;
      requestAnimationFrame(() => {
        this.previsto = false;
        this.disegna();
      });
    }

    disegna() {
      if (!this.aperto()) return;
      const s = this.stato;
      if (s === null) {
        this.sommario.textContent = 'Nessuna risposta ancora: scegli C o I e scrivi.';
        this.nota.textContent = '';
        this.celle.replaceChildren();
      } else if (s.tipo === 'riga') {
        this.disegnariga(s.byte);
      } else {
        this.disegnamemoria(s);
      }
    }

    // One cell: the byte in hex, and what it is for those who cannot see
    // its marks.
    cella(valore, indice, classi, testo) {
      const c = document.createElement('span');
      c.className = ['cella', ...classi].join(' ');
      c.dataset.byte = esadecimale(valore);
      c.dataset.indice = String(indice);
      const numero = document.createElement('span');
      numero.className = 'valore';
      numero.textContent = esadecimale(valore);
      c.append(numero);
      if (testo) {
        const t = document.createElement('span');
        t.className = 'soloperlettori';
        t.textContent = ` (${testo})`;
        c.append(t);
      }
      return c;
    }

    gruppo(nome, celle, classi = []) {
      const g = document.createElement('span');
      g.className = ['carattere', ...classi].join(' ');
      const e = document.createElement('span');
      e.className = 'lettera';
      e.textContent = nome;
      g.append(e, ...celle);
      return g;
    }

    limite() {
      const l = document.createElement('span');
      l.className = 'limite';
      l.textContent = `limite: ${LIMITE}`;
      return l;
    }

    // The bytes as cells in groups, one for each character, with the
    // limit's mark after the tenth; classi go on every cell.
    gruppidicelle(byte, classi) {
      const figli = [];
      let indice = 0;
      for (const g of caratteri(byte)) {
        const celle = [];
        for (const b of g) {
          if (indice === LIMITE) figli.push(this.limite());
          const oltre = indice >= LIMITE;
          celle.push(this.cella(b, indice, oltre ? [...classi, 'oltre'] : classi, oltre ? 'oltre il limite' : ''));
          ++indice;
        }
        figli.push(this.gruppo(etichetta(g), celle));
      }
      return figli;
    }

    disegnariga(byte) {
      const n = byte.length;
      const lunga = n > LIMITE;
      this.sommario.textContent = `${n} byte su ${LIMITE}${lunga ? ': troppo lunga' : ''}`;
      const figli = this.gruppidicelle(byte.subarray(0, MOSTRATI), []);
      for (let i = n; i < LIMITE; ++i) figli.push(this.gruppo('', [this.vuota()]));
      if (n <= LIMITE) figli.push(this.limite());
      this.celle.replaceChildren(...figli);
      this.nota.textContent = n > MOSTRATI ? `Qui si vedono i primi ${MOSTRATI} byte; gli altri ${n - MOSTRATI} non sono mostrati.` : '';
    }

    vuota() {
      const c = document.createElement('span');
      c.className = 'cella libera';
      c.setAttribute('aria-hidden', 'true');
      return c;
    }

    disegnamemoria({ byte, memorizzati, totale }) {
      const accettata = memorizzati <= LIMITE;
      this.sommario.textContent = accettata
        ? `${memorizzati} byte su ${LIMITE}: accettata`
        : `${totale} byte su ${LIMITE}: rifiutata`;
      const figli = this.gruppidicelle(byte.subarray(0, memorizzati), ['risposta']);
      if (memorizzati === LIMITE) figli.push(this.limite());
      figli.push(this.gruppo('fine', [this.cella(byte[memorizzati], memorizzati, ['terminatore'], 'fine della risposta')]));
      const vecchi = [];
      for (let i = memorizzati + 1; i < byte.length; ++i) {
        if (i === LIMITE) vecchi.push(this.limite());
        vecchi.push(this.cella(byte[i], i, ['vecchio'], 'byte lasciato com\'era'));
      }
      if (vecchi.length > 0) figli.push(this.gruppo('lasciati com\'erano', vecchi, ['vecchi']));
      this.celle.replaceChildren(...figli);
      const capienza = byte.length;
      this.nota.textContent =
        totale > memorizzati
          ? `Memorizzati ${memorizzati} byte su ${totale}: lo spazio è di ${capienza} byte, compreso quello di fine, e il resto della riga non è mai stato scritto in memoria.`
          : `Lo spazio riservato è di ${capienza} byte: la risposta, il byte di fine (00) e, dopo, ciò che c'era già.`;
    }
  }

  const esporta = { Memoria };
  if (typeof module !== 'undefined' && module.exports) module.exports = esporta;
  else Object.assign(radice, esporta);
})(this);
