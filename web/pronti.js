// SPDX-License-Identifier: MIT
// What the program may read from the page's terminal: the lines and keys
// the line discipline handed over, the end of input, an interrupt; and the
// program's reads, which await them.
'use strict';

(function (radice) {
  class Pronti {
    constructor() {
      this.blocchi = []; // byte arrays, or null for the end of input
      this.byte = 0; // bytes in blocchi
      this.interrotto = false;
      this.attesa = null; // the read waiting for bytes
      // How reads give the page its turn: at least every few milliseconds,
      // a read that has its bytes waits for a task of its own.
      this.cedi = (f) => setTimeout(f, 0);
      this.riposo = Date.now();
      this.liberato = () => {}; // a read took bytes: room for more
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
    // input; [] for the end of input itself.
    prendi(quanti) {
      if (this.blocchi[0] === null) {
        this.blocchi.shift();
        return new Uint8Array(0);
      }
      const presi = [];
      while (this.blocchi.length > 0 && this.blocchi[0] !== null && presi.length < quanti) {
        const primo = this.blocchi[0];
        const n = Math.min(primo.length, quanti - presi.length);
        presi.push(...primo.slice(0, n));
        if (n === primo.length) this.blocchi.shift();
        else this.blocchi[0] = primo.slice(n);
      }
      this.byte -= presi.length;
      return Uint8Array.from(presi);
    }

    sveglia() {
      if (this.attesa === null || (!this.interrotto && this.blocchi.length === 0)) return;
      const { risolvi, timer } = this.attesa;
      this.attesa = null;
      clearTimeout(timer);
      risolvi(this.interrotto ? 'interrotto' : this.prendi(risolvi.quanti));
    }

    // Resolves with the bytes, [] at end of input, null when millisecondi
    // (>= 0) pass first, 'interrotto' after Ctrl-C. A wait with no deadline
    // is the program waiting for the user: inattesa hears of it.
    leggi(quanti, millisecondi) {
      if (this.interrotto) return Promise.resolve('interrotto');
      if (this.blocchi.length > 0) {
        const presi = this.prendi(quanti);
        this.liberato();
        if (Date.now() - this.riposo < 8) return Promise.resolve(presi);
        return new Promise((fatto) =>
          this.cedi(() => {
            this.riposo = Date.now();
            fatto(this.interrotto ? 'interrotto' : presi);
          }),
        );
      }
      if (millisecondi === 0) return Promise.resolve(null);
      this.riposo = Date.now();
      if (millisecondi < 0 && this.inattesa) this.inattesa();
      return new Promise((fatto) => {
        const risolvi = (valore) => fatto(valore);
        risolvi.quanti = quanti;
        let timer = null;
        if (millisecondi > 0) {
          timer = setTimeout(() => {
            this.attesa = null;
            fatto(null);
          }, millisecondi);
        }
        this.attesa = { risolvi, timer };
      });
    }
  }

  if (typeof module !== 'undefined' && module.exports) module.exports = { Pronti };
  else radice.Pronti = Pronti;
})(this);
