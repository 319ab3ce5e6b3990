// SPDX-License-Identifier: MIT
// What the keyboard sent that the terminal has not taken yet, in order, as
// a terminal emulator keeps what the terminal's full buffer refuses. Text
// is kept as text, in slices encoded only when they are taken: a large
// paste costs little until the program gets to it.
'use strict';

(function (radice) {
  // Typed or pasted text is encoded this many characters at a time.
  const FETTA = 1 << 14;
  const codifica = new TextEncoder();

  class Coda {
    constructor() {
      this.blocchi = []; // strings or byte arrays
      this.unita = 0; // a count of units, not bytes: only whether any wait matters
    }

    svuota() {
      this.blocchi = [];
      this.unita = 0;
    }

    // Text or bytes, after what waits.
    aggiungi(dati) {
      if (typeof dati !== 'string') {
        this.blocchi.push(Uint8Array.from(dati));
      } else {
        for (let i = 0; i < dati.length;) {
          let fine = Math.min(dati.length, i + FETTA);
          if (fine < dati.length && /[\ud800-\udbff]/.test(dati[fine - 1])) --fine; // not between a surrogate pair
          this.blocchi.push(dati.slice(i, fine));
          i = fine;
        }
      }
      this.unita += dati.length;
    }

    // Gives the bytes, in order, to prendi while it takes them (true); the
    // byte it does not take waits with the rest.
    dai(prendi) {
      while (this.unita > 0) {
        if (typeof this.blocchi[0] === 'string') {
          const testo = this.blocchi[0];
          this.blocchi[0] = codifica.encode(testo);
          this.unita += this.blocchi[0].length - testo.length;
        }
        const blocco = this.blocchi[0];
        let i = 0;
        while (i < blocco.length && prendi(blocco[i])) ++i;
        this.unita -= i;
        if (i < blocco.length) {
          this.blocchi[0] = blocco.subarray(i);
          return;
        }
        this.blocchi.shift();
      }
    }
  }

  if (typeof module !== 'undefined' && module.exports) module.exports = { Coda };
  else radice.Coda = Coda;
})(this);
