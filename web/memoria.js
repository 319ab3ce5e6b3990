// SPDX-License-Identifier: MIT
// The panel «La risposta in memoria»: while an answer is typed, its bytes
// against the limit of 10; after Enter, the answer buffer as the program's
// memory holds it, copied from the WebAssembly memory by the console part.
// Drawn only while the panel is open, at most once a frame.
'use strict';

(function (radice) {
  const MOSTRATI = 64; // cells of a line being typed; the rest is counted

  const esadecimale = (b) => b.toString(16).padStart(2, '0');

  const { caratteri, etichetta } =
    typeof module !== 'undefined' && module.exports ? require('./caratteri.js') : radice.Caratteri;

  class Memoria {
    constructor(pannello, sommario, celle, nota) {
      this.pannello = pannello;
      this.sommario = sommario;
      this.celle = celle;
      this.nota = nota;
      this.stato = null; // what to draw: {tipo: 'riga'|'memoria', ...}
      this.previsto = false;
      this.capienza = null; // the answer's buffer and limit, as the program says them
      this.limite = null;
    }

    // The program is about to read an answer into a buffer of capienza
    // bytes, accepting at most limite.
    campo(capienza, limite) {
      this.capienza = capienza;
      this.limite = limite;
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
        if (this.limite !== null) this.disegnariga(s.byte);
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

    marcalimite() {
      const l = document.createElement('span');
      l.className = 'limite';
      l.textContent = `limite: ${this.limite}`;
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
          if (indice === this.limite) figli.push(this.marcalimite());
          const oltre = indice >= this.limite;
          celle.push(this.cella(b, indice, oltre ? [...classi, 'oltre'] : classi, oltre ? 'oltre il limite' : ''));
          ++indice;
        }
        figli.push(this.gruppo(etichetta(g), celle));
      }
      return figli;
    }

    disegnariga(byte) {
      const n = byte.length;
      const lunga = n > this.limite;
      this.sommario.textContent = `${n} byte su ${this.limite}${lunga ? ': troppo lunga' : ''}`;
      const figli = this.gruppidicelle(byte.subarray(0, MOSTRATI), []);
      for (let i = n; i < this.limite; ++i) figli.push(this.gruppo('', [this.vuota()]));
      if (n <= this.limite) figli.push(this.marcalimite());
      this.celle.replaceChildren(...figli);
      this.nota.textContent =
        n > MOSTRATI ? `Qui si vedono i primi ${MOSTRATI} byte; gli altri ${n - MOSTRATI} non sono mostrati.` : '';
    }

    vuota() {
      const c = document.createElement('span');
      c.className = 'cella libera';
      c.setAttribute('aria-hidden', 'true');
      return c;
    }

    disegnamemoria({ byte, memorizzati, totale }) {
      const accettata = memorizzati <= this.limite;
      this.sommario.textContent = accettata
        ? `${memorizzati} byte su ${this.limite}: accettata`
        : `${totale} byte su ${this.limite}: rifiutata`;
      const figli = this.gruppidicelle(byte.subarray(0, memorizzati), ['risposta']);
      if (memorizzati === this.limite) figli.push(this.marcalimite());
      figli.push(
        this.gruppo('fine', [this.cella(byte[memorizzati], memorizzati, ['terminatore'], 'fine della risposta')]),
      );
      const vecchi = [];
      for (let i = memorizzati + 1; i < byte.length; ++i) {
        if (i === this.limite) vecchi.push(this.marcalimite());
        vecchi.push(this.cella(byte[i], i, ['vecchio'], "byte lasciato com'era"));
      }
      if (vecchi.length > 0) figli.push(this.gruppo("lasciati com'erano", vecchi, ['vecchi']));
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
