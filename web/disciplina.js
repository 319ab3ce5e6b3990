// SPDX-License-Identifier: MIT
// A small line discipline between the page's terminal and the program, as a
// Linux terminal after `stty sane iutf8`: output LF as CR LF (ONLCR), input
// CR as LF (ICRNL); in line mode echo (controls as ^X), Backspace erases one
// character, Ctrl-U the line, Ctrl-R shows the line again, Ctrl-D hands the
// line over or, on an empty line, is the end of input; in key mode raw
// bytes, no echo. Ctrl-C and Ctrl-\ end the program in both modes.
'use strict';

(function (radice) {
  const nodo = typeof module !== 'undefined' && module.exports;
  const { Riga } = nodo ? require('./riga.js') : radice;
  const { Pronti } = nodo ? require('./pronti.js') : radice;
  const { Coda } = nodo ? require('./coda.js') : radice;

  const INTR = 0x03;
  const QUIT = 0x1c;
  const EOF = 0x04;
  const ERASE = 0x7f;
  const KILL = 0x15;
  const REPRINT = 0x12;
  const CR = 0x0d;
  const LF = 0x0a;
  const TAB = 0x09;
  const BS = 0x08;
  const ESC = 0x1b;

  // A Linux terminal's input buffer: a line holds at most one byte less.
  const CAPIENZA = 4096;

  // What a full line still takes: what ends or edits it.
  const SEMPRE = new Set([LF, EOF, ERASE, KILL, REPRINT]);

  class Disciplina {
    // schermo(Uint8Array): what goes to the terminal emulator.
    constructor(schermo) {
      this.schermo = schermo;
      this.tasto = false; // key mode
      this.riga = new Riga(); // the line being edited
      this.pronti = new Pronti(); // what the program may read
      this.pronti.liberato = () => this.rifornisci();
      // The cursor's column as the kernel counts it: never wrapped, since a
      // tab's width only depends on it modulo 8 and 80 is a multiple of 8.
      this.colonna = 0;
      this.fuga = 0; // 0, 1 after ESC, 2 inside ESC [
      this.coda = new Coda(); // what the keyboard sent that the terminal has not taken
      this.rifornimento = false; // a task will take more from the queue
      this.eccoeco = null; // the echo being gathered, sent in one write
    }

    // ---- what goes to the screen ------------------------------------------

    segui(b) {
      if (this.fuga === 1) {
        this.fuga = b === 0x5b ? 2 : 0;
        return;
      }
      if (this.fuga === 2) {
        if (b >= 0x40 && b <= 0x7e) {
          this.fuga = 0;
          if (b === 0x48) this.colonna = 0;
        }
        return;
      }
      if (b === ESC) this.fuga = 1;
      else if (b === CR || b === LF) this.colonna = this.riga.inizio = 0;
      else if (b === BS) this.colonna = Math.max(0, this.colonna - 1);
      else if (b === TAB) this.colonna += 8 - (this.colonna & 7);
      else if (b >= 0x20 && b !== 0x7f && (b < 0x80 || b >= 0xc0)) this.colonna += 1;
    }

    mostra(byte) {
      const fuori = [];
      for (const b of byte) {
        if (b === LF) fuori.push(CR);
        fuori.push(b);
      }
      for (const b of fuori) this.segui(b);
      if (fuori.length === 0) return;
      if (this.eccoeco !== null) this.eccoeco.push(...fuori);
      else this.schermo(Uint8Array.from(fuori));
    }

    // The program's output.
    uscita(byte) {
      this.mostra(byte);
    }

    // The line being edited, as text; '' in key mode.
    rigacorrente() {
      return this.riga.testo();
    }

    // The same line as its echo shows it.
    rigavisibile() {
      return this.riga.visibile();
    }

    // ---- what the keyboard sends ------------------------------------------

    modotasto(attivo) {
      // A line half typed becomes readable as it is, as the kernel does.
      if (attivo && !this.tasto && this.riga.length > 0) this.pronti.consegna(this.riga.tutta());
      this.riga.svuota();
      this.tasto = attivo;
      this.pronti.tasto = attivo;
      this.lavora();
    }

    // Whether anything the keyboard sent still waits.
    get incoda() {
      return this.coda.unita;
    }

    // What the keyboard sends. The terminal takes what its buffer has room
    // for; the rest waits, in order, until the program reads. Ctrl-C and
    // Ctrl-\ act at once, whatever waits before them.
    tastiera(dati) {
      // eslint-disable-next-line no-control-regex -- Ctrl-C and Ctrl-\ themselves
      const subito = typeof dati === 'string' ? /[\x03\x1c]/.test(dati) : dati.includes(INTR) || dati.includes(QUIT);
      if (this.incoda > 0 && subito) this.coda.svuota();
      if (dati.length === 0) return;
      this.coda.aggiungi(dati);
      this.lavora();
    }

    // Takes bytes from the queue while the buffer has room, echoing them in
    // one write. In line mode a line full to 4095 bytes drops the rest of
    // what is typed on it, as Linux does, until a line end.
    lavora() {
      if (this.incoda === 0 || this.pronti.interrotto) return;
      this.eccoeco = [];
      try {
        this.coda.dai((b) => {
          if (this.pronti.interrotto) return false;
          const c = b === CR ? LF : b;
          if (!this.prendibile(c)) return false;
          this.ricevi(c);
          return true;
        });
        if (this.pronti.interrotto) this.coda.svuota();
      } finally {
        const eco = this.eccoeco;
        this.eccoeco = null;
        if (eco.length > 0) this.schermo(Uint8Array.from(eco));
      }
    }

    // A read freed room: what waits is taken in a task of its own, as a
    // terminal emulator writes in its own time, so that a read takes at
    // most a buffer's worth and the program works through it in between.
    rifornisci() {
      if (this.incoda === 0 || this.rifornimento) return;
      this.rifornimento = true;
      this.pronti.cedi(() => {
        this.rifornimento = false;
        this.lavora();
      });
    }

    // Whether the buffer takes the byte now.
    prendibile(b) {
      if (b === INTR || b === QUIT) return true;
      const pendenti = this.pronti.byte;
      if (this.tasto) return pendenti < CAPIENZA;
      // A full buffer holding whole lines waits for the program to read.
      return pendenti === 0 || pendenti + this.riga.byte < CAPIENZA - 1;
    }

    ricevi(b) {
      if (b === INTR || b === QUIT) {
        if (!this.tasto) this.mostra([0x5e, b ^ 0x40]);
        this.riga.svuota();
        this.pronti.interrompi();
        return;
      }
      if (this.tasto) this.pronti.consegna([b]);
      else this.modifica(b);
    }

    modifica(b) {
      // Past 4095 bytes only what ends or edits the line is taken.
      if (!SEMPRE.has(b) && this.pronti.byte + this.riga.byte >= CAPIENZA - 1) return;
      if (b === LF) {
        this.mostra([LF]);
        this.pronti.consegna(this.riga.tutta().concat([LF]));
        this.riga.svuota();
      } else if (b === EOF) {
        this.pronti.consegna(this.riga.length > 0 ? this.riga.tutta() : null);
        this.riga.svuota();
      } else if (b === ERASE) {
        if (this.riga.length > 0) this.mostra(this.riga.cancella(this.colonna));
      } else if (b === KILL) {
        while (this.riga.length > 0) this.mostra(this.riga.cancella(this.colonna));
      } else if (b === REPRINT) {
        this.mostra(this.riga.ristampa());
      } else {
        this.mostra(this.riga.aggiungi(b, this.colonna));
      }
    }

    // ---- what the program reads -------------------------------------------

    leggi(quanti, millisecondi) {
      return this.pronti.leggi(quanti, millisecondi);
    }
  }

  if (nodo) module.exports = { Disciplina };
  else radice.Disciplina = Disciplina;
})(this);
