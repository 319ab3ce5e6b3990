// SPDX-License-Identifier: MIT
// A small line discipline between the page's terminal and the program, as a
// POSIX terminal with its default settings: output LF as CR LF (ONLCR),
// input CR as LF (ICRNL); in line mode echo (controls as ^X), Backspace
// erases one character, Ctrl-U the line, Ctrl-D hands the line over or,
// on an empty line, is the end of input; in key mode raw bytes, no echo.
// Ctrl-C and Ctrl-\ end the program in both modes.
'use strict';

(function (radice) {
  const INTR = 0x03;
  const QUIT = 0x1c;
  const EOF = 0x04;
  const ERASE = 0x7f;
  const KILL = 0x15;
  const CR = 0x0d;
  const LF = 0x0a;
  const TAB = 0x09;
  const BS = 0x08;
  const ESC = 0x1b;
  const COLONNE = 80;

  class Disciplina {
    // schermo(Uint8Array): what goes to the terminal emulator.
    constructor(schermo) {
      this.schermo = schermo;
      this.tasto = false; // key mode
      this.riga = []; // the line being edited, one array of bytes per character
      this.inizio = 0; // the column where its first character went
      this.pronti = []; // what the program may read: byte arrays, or null for end of input
      this.interrotto = false;
      this.attesa = null;
      this.colonna = 0;
      this.fuga = 0; // 0, 1 after ESC, 2 inside ESC [
      this.parametri = '';
    }

    // ---- what goes to the screen ------------------------------------------

    // Follows the cursor's column, for erasing a tab.
    segui(b) {
      if (this.fuga === 1) {
        this.fuga = b === 0x5b ? 2 : 0;
        this.parametri = '';
        return;
      }
      if (this.fuga === 2) {
        if (b >= 0x40 && b <= 0x7e) {
          this.fuga = 0;
          if (b === 0x48 && this.parametri === '') this.colonna = 0;
        } else {
          this.parametri += String.fromCharCode(b);
        }
        return;
      }
      if (b === ESC) this.fuga = 1;
      else if (b === CR || b === LF) this.colonna = 0;
      else if (b === BS) this.colonna = Math.max(0, this.colonna - 1);
      else if (b === TAB) this.colonna = Math.min(COLONNE - 1, (this.colonna | 7) + 1);
      else if (b >= 0x20 && (b < 0x80 || b >= 0xc0)) this.colonna = (this.colonna + 1) % COLONNE;
    }

    mostra(byte) {
      const fuori = [];
      for (const b of byte) {
        if (b === LF) fuori.push(CR);
        fuori.push(b);
      }
      for (const b of fuori) this.segui(b);
      if (fuori.length > 0) this.schermo(Uint8Array.from(fuori));
    }

    // The program's output.
    uscita(byte) {
      this.mostra(byte);
    }

    // ---- what the keyboard sends ------------------------------------------

    modotasto(attivo) {
      // A line half typed becomes readable as it is, as the kernel does.
      if (attivo && !this.tasto && this.riga.length > 0) this.consegna(this.riga.flat());
      this.riga = [];
      this.tasto = attivo;
    }

    tastiera(byte) {
      for (let b of byte) {
        if (b === CR) b = LF;
        if (b === INTR || b === QUIT) {
          if (!this.tasto) this.mostra([0x5e, b ^ 0x40]);
          this.riga = [];
          this.pronti = [];
          this.interrotto = true;
          this.sveglia();
          return;
        }
        if (this.tasto) this.consegna([b]);
        else this.modifica(b);
      }
    }

    modifica(b) {
      if (b === LF) {
        this.mostra([LF]);
        this.consegna(this.riga.flat().concat([LF]));
        this.riga = [];
      } else if (b === EOF) {
        this.consegna(this.riga.length > 0 ? this.riga.flat() : null);
        this.riga = [];
      } else if (b === ERASE) {
        if (this.riga.length > 0) this.cancella();
      } else if (b === KILL) {
        while (this.riga.length > 0) this.cancella();
      } else if (b >= 0x80 && b < 0xc0 && this.riga.length > 0) {
        this.riga[this.riga.length - 1].push(b); // one character, for Backspace
        this.mostra([b]);
      } else {
        if (this.riga.length === 0) this.inizio = this.colonna;
        this.riga.push([b]);
        if (b < 0x20 && b !== TAB) this.mostra([0x5e, b ^ 0x40]);
        else this.mostra([b]);
      }
    }

    // Erases the last character on the screen too: a control shown as ^X
    // takes two columns, a tab back to where it began.
    cancella() {
      const ultimo = this.riga.pop();
      const b = ultimo[0];
      if (b === TAB) {
        let colonna = this.inizio;
        for (const c of this.riga) {
          if (c[0] === TAB) colonna = (colonna | 7) + 1;
          else colonna += c[0] < 0x20 ? 2 : 1;
        }
        this.mostra(new Array(Math.max(0, this.colonna - colonna)).fill(BS));
        return;
      }
      const larghezza = b < 0x20 ? 2 : 1;
      for (let i = 0; i < larghezza; ++i) this.mostra([BS, 0x20, BS]);
    }

    consegna(byte) {
      this.pronti.push(byte);
      this.sveglia();
    }

    // ---- what the program reads -------------------------------------------

    // At most quanti bytes from what is ready, without crossing an end of
    // input; [] for the end of input itself.
    prendi(quanti) {
      if (this.pronti[0] === null) {
        this.pronti.shift();
        return new Uint8Array(0);
      }
      const presi = [];
      while (this.pronti.length > 0 && this.pronti[0] !== null && presi.length < quanti) {
        const primo = this.pronti[0];
        const n = Math.min(primo.length, quanti - presi.length);
        presi.push(...primo.slice(0, n));
        if (n === primo.length) this.pronti.shift();
        else this.pronti[0] = primo.slice(n);
      }
      return Uint8Array.from(presi);
    }

    sveglia() {
      if (this.attesa === null || (!this.interrotto && this.pronti.length === 0)) return;
      const { risolvi, timer } = this.attesa;
      this.attesa = null;
      clearTimeout(timer);
      risolvi(this.interrotto ? 'interrotto' : this.prendi(risolvi.quanti));
    }

    // Resolves with the bytes, [] at end of input, null when millisecondi
    // (>= 0) pass first, 'interrotto' after Ctrl-C.
    leggi(quanti, millisecondi) {
      if (this.interrotto) return Promise.resolve('interrotto');
      if (this.pronti.length > 0) return Promise.resolve(this.prendi(quanti));
      if (millisecondi === 0) return Promise.resolve(null);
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

  if (typeof module !== 'undefined' && module.exports) module.exports = { Disciplina };
  else radice.Disciplina = Disciplina;
})(this);
