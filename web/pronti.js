// SPDX-License-Identifier: MIT
// What the program may read from the page's terminal: the lines and keys
// the line discipline handed over, the end of input, an interrupt; and the
// program's reads, which await them.
'use strict';

(function (radice) {
  // Bytes a read takes at most in key mode: a program that works through
  // keys typed ahead in bulk (a paste at the menu) reads again, and so gives
  // the page its turn, every few keys.
  const FETTATASTI = 16;

  class Pronti {
    constructor() {
      this.blocchi = []; // byte arrays, or null for the end of input
      this.byte = 0; // bytes in blocchi
      this.tasto = false; // key mode: a read takes a slice; else one line at most
      this.interrotto = false;
      this.attesa = null; // the read waiting for bytes
      // How reads give the page its turn: at least every few milliseconds,
      // a read that has its bytes waits for a task of its own.
      this.cedi = (f) => setTimeout(f, 0);
      // Since when the program has run without a turn: from its first read
      // on (its start and first screen come in one go).
      this.riposo = null;
      this.liberato = () => {}; // a read took bytes: room for more
      this.letti = () => {}; // the bytes a read took
      this.inattesa = null; // the program waits for the user
    }

    get length() {
      return this.blocchi.length;
    }

    // Bytes, or null for the end of input.
    consegna(byte) {
      this.blocchi.push(byte);
      if (byte !== null) this.byte += byte.length;
      this.sveglia();
    }

    // Ctrl-C: nothing more is read.
    interrompi() {
      this.blocchi = [];
      this.byte = 0;
      this.interrotto = true;
      this.sveglia();
    }

    // At most quanti bytes from what is ready, without crossing an end of
    // input; [] for the end of input itself. As a terminal's read: in line
    // mode up to the first line end, in key mode a slice of the keys.
    prendi(quanti) {
      if (this.blocchi[0] === null) {
        this.blocchi.shift();
        return new Uint8Array(0);
      }
      if (this.tasto) quanti = Math.min(quanti, FETTATASTI);
      const presi = [];
      while (this.blocchi.length > 0 && this.blocchi[0] !== null && presi.length < quanti) {
        const primo = this.blocchi[0];
        const n = Math.min(primo.length, quanti - presi.length);
        presi.push(...primo.slice(0, n));
        if (n === primo.length) this.blocchi.shift();
        else this.blocchi[0] = primo.slice(n);
        if (!this.tasto && presi[presi.length - 1] === 0x0a) break;
      }
      this.byte -= presi.length;
      const letti = Uint8Array.from(presi);
      this.letti(letti);
      return letti;
    }

    // What waits to be read, up to the end of input.
    daleggere() {
      const tutti = [];
      for (const b of this.blocchi) {
        if (b === null) break;
        tutti.push(...b);
      }
      return tutti;
    }

    sveglia() {
      if (this.attesa === null || (!this.interrotto && this.blocchi.length === 0)) return;
      const { risolvi, timer } = this.attesa;
      this.attesa = null;
      clearTimeout(timer);
      risolvi(this.interrotto ? 'interrotto' : this.prendi(risolvi.quanti));
    }

    // Whether the program has run long enough since the page had its turn:
    // a program working through what it holds already (keys read ahead)
    // gives it at its next write.
    daturno() {
      return this.riposo !== null && Date.now() - this.riposo >= 8;
    }

    // The page's turn, in a task of its own; resolves with whether Ctrl-C
    // came meanwhile.
    turno() {
      return new Promise((fatto) =>
        this.cedi(() => {
          this.riposo = Date.now();
          fatto(this.interrotto);
        }),
      );
    }

    // Resolves with the bytes, [] at end of input, null when millisecondi
    // (>= 0) pass first, 'interrotto' after Ctrl-C. A wait with no deadline
    // is the program waiting for the user: inattesa hears of it.
    leggi(quanti, millisecondi) {
      if (this.interrotto) return Promise.resolve('interrotto');
      if (this.blocchi.length > 0) {
        const presi = this.prendi(quanti);
        this.liberato();
        if (this.riposo === null) this.riposo = Date.now();
        if (!this.daturno()) return Promise.resolve(presi);
        return this.turno().then((interrotto) => (interrotto ? 'interrotto' : presi));
      }
      if (millisecondi === 0) return Promise.resolve(null);
      if (millisecondi < 0 && this.inattesa) this.inattesa();
      return new Promise((fatto) => {
        // The program runs again from here: its time starts now, not when
        // it began to wait.
        const risolvi = (valore) => {
          this.riposo = Date.now();
          fatto(valore);
        };
        risolvi.quanti = quanti;
        let timer = null;
        if (millisecondi > 0) {
          timer = setTimeout(() => {
            this.attesa = null;
            risolvi(null);
          }, millisecondi);
        }
        this.attesa = { risolvi, timer };
      });
    }
  }

  if (typeof module !== 'undefined' && module.exports) module.exports = { Pronti };
  else radice.Pronti = Pronti;
})(this);
