// SPDX-License-Identifier: MIT
// What screen readers hear: each new screen once, when the program waits
// for the user, from one live region; and the screen's text as paragraphs
// they can read line by line, since they cannot see the emulator's rows.
'use strict';

(function (radice) {
  // The program's text kept for the next announcement: a screen's worth.
  const TESTOMASSIMO = 1 << 14;
  // How long an announcement stays in its region: time for a reader,
  // however busy, to take its text from the event.
  const DETTO = 2000;

  // The program's output since the last announcement; only its last part is
  // kept, which starts at the last clear anyway.
  class Scritto {
    constructor() {
      this.blocchi = [];
      this.lunghezza = 0;
    }

    aggiungi(byte) {
      this.blocchi.push(Uint8Array.from(byte));
      this.lunghezza += byte.length;
      while (this.lunghezza - this.blocchi[0].length >= TESTOMASSIMO) {
        this.lunghezza -= this.blocchi.shift().length;
      }
    }

    // The text since the last call, as a screen reader should hear it: from
    // the last clear on, without escape sequences or blank lines. '' when
    // nothing was written.
    testo() {
      const tutto = new Uint8Array(this.lunghezza);
      let dove = 0;
      for (const blocco of this.blocchi) {
        tutto.set(blocco, dove);
        dove += blocco.length;
      }
      let testo = new TextDecoder().decode(tutto);
      this.blocchi = [];
      this.lunghezza = 0;
      const pulito = testo.lastIndexOf('\x1b[2J');
      if (pulito >= 0) testo = testo.slice(pulito);
      return (
        testo
          // eslint-disable-next-line no-control-regex -- the escape sequences are what it takes out
          .replace(/\x1b\[[0-9;?]*[@-~]/g, '')
          .split('\n')
          .map((r) => r.replace(/\s+/g, ' ').trim())
          .filter((r) => r !== '')
          .join('\n')
      );
    }
  }

  class Annunci {
    // regione: the live region; copia: where the screen's text goes;
    // terminale: the emulator.
    constructor(regione, copia, terminale) {
      this.regione = regione;
      this.copia = copia;
      this.terminale = terminale;
      this.dadire = ''; // said first with the next screen
      this.pulizia = null;
      // Not before the page has loaded and been drawn twice: a browser tells
      // readers of no change made before its accessibility tree of the page
      // is complete, a little after the load.
      this.pronte = false;
      this.sospeso = null;
      const dopo = (f) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(f)));
      const caricata = () =>
        dopo(() => {
          this.pronte = true;
          if (this.sospeso) this.sospeso();
          this.sospeso = null;
        });
      if (document.readyState === 'complete') caricata();
      else window.addEventListener('load', caricata, { once: true });
    }

    // What a reader says at the start of a run, before its first screen; ''
    // for nothing.
    premetti(testo) {
      this.dadire = testo;
    }

    // One screen: one node with one text, so that it is heard whole and in
    // order, each line a sentence of its own; a new node, so that the same
    // screen twice is heard twice.
    annuncia(testo) {
      if (testo === '') return;
      const frasi = testo.split('\n').map((r) => (/[.!?:]$/.test(r) ? r : `${r}.`));
      if (this.dadire !== '') frasi.unshift(this.dadire);
      this.dadire = '';
      const blocco = document.createElement('p');
      blocco.textContent = frasi.join(' ');
      const mostra = () => {
        this.regione.replaceChildren(blocco);
        this.terminale.write('', () => this.copiaschermo());
        // Once heard, out of the reading order: browse mode past the
        // screen's copy would read it again as page text.
        clearTimeout(this.pulizia);
        this.pulizia = setTimeout(() => {
          if (this.regione.firstChild === blocco) this.regione.replaceChildren();
        }, DETTO);
      };
      if (this.pronte) mostra();
      else this.sospeso = mostra;
    }

    // One paragraph for each line that is not blank, taken once what was
    // written has been drawn: the rows a line wraps over in a narrow
    // terminal are one, and what scrolled above the rows is there too.
    copiaschermo() {
      const testi = [];
      const b = this.terminale.buffer.active;
      for (let i = 0; i < b.length; ++i) {
        const riga = b.getLine(i);
        const testo = riga.translateToString(false); // a wrapped row's blanks are the line's
        if (riga.isWrapped && testi.length > 0) testi[testi.length - 1] += testo;
        else testi.push(testo);
      }
      const righe = [];
      for (const testo of testi) {
        if (testo.trim() === '') continue;
        const p = document.createElement('p');
        p.textContent = testo.trim();
        righe.push(p);
      }
      this.copia.replaceChildren(...righe);
    }
  }

  Annunci.Scritto = Scritto;
  if (typeof module !== 'undefined' && module.exports) module.exports = { Annunci, Scritto };
  else radice.Annunci = Annunci;
})(this);
