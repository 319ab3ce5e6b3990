// SPDX-License-Identifier: MIT
// A small line discipline between the page's terminal and the program, as a
// Linux terminal after `stty sane iutf8`: output LF as CR LF (ONLCR), input
// CR as LF (ICRNL); in line mode echo (controls as ^X), Backspace erases one
// character, Ctrl-U the line, Ctrl-R shows the line again, Ctrl-D hands the
// line over or, on an empty line, is the end of input; in key mode raw
// bytes, no echo. Ctrl-C and Ctrl-\ end the program in both modes.
'use strict';

(function (radice) {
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
  // Typed or pasted text is encoded this many characters at a time.
  const FETTA = 1 << 14;
  const codifica = new TextEncoder();
  // The program's text kept for the next announcement: a screen's worth.
  const TESTOMASSIMO = 1 << 14;

  // What a full line still takes: what ends or edits it.
  const SEMPRE = new Set([LF, EOF, ERASE, KILL, REPRINT]);

  const controllo = (b) => b < 0x20 || b === 0x7f;
  // C1 controls, U+0080 to U+009F (c2 80 to c2 9f in UTF-8): some terminals
  // obey them, so they are echoed as their bytes, \xc2\x85, as the
  // program shows them.
  const c1 = (c) => c.length === 2 && c[0] === 0xc2 && c[1] < 0xa0;
  const esadecimale = (b) => `\\x${b.toString(16).padStart(2, '0')}`;
  const formac1 = (c) => Array.from(esadecimale(c[0]) + esadecimale(c[1]), (x) => x.charCodeAt(0));
  // What shows a typed character: ^X for a control other than Tab, its
  // bytes for a C1, else itself; nothing yet for a c2, which may start either.
  const formaeco = (c) =>
    controllo(c[0]) && c[0] !== TAB ? [0x5e, c[0] ^ 0x40] : c1(c) ? formac1(c) : c.length === 1 && c[0] === 0xc2 ? [] : c;
  // Columns of a typed character's echo: ^X for a control, 8 for a C1.
  const larghezza = (c) => (controllo(c[0]) && c[0] !== TAB ? 2 : c1(c) ? 8 : 1);

  class Disciplina {
    // schermo(Uint8Array): what goes to the terminal emulator.
    constructor(schermo) {
      this.schermo = schermo;
      this.tasto = false; // key mode
      this.riga = []; // the line being edited, one array of bytes per character
      this.byteriga = 0; // its bytes
      this.pronti = []; // what the program may read: byte arrays, or null for end of input
      this.interrotto = false;
      this.attesa = null;
      // The cursor's column as the kernel counts it: never wrapped, since a
      // tab's width only depends on it modulo 8 and 80 is a multiple of 8.
      this.colonna = 0;
      this.inizio = 0; // the column where the line's first character went
      this.fuga = 0; // 0, 1 after ESC, 2 inside ESC [
      this.scritto = []; // the program's output since the last announcement, in blocks
      this.lunghezzascritto = 0;
      this.inattesa = null; // called when the program waits for the keyboard
      // What the keyboard sent that the terminal has not taken yet, as a
      // terminal emulator keeps what the terminal's full buffer refuses.
      this.coda = [];
      this.incoda = 0;
      this.rifornimento = false; // a task will take more from the queue
      this.pendenti = 0; // bytes in pronti
      this.eccoeco = null; // the echo being gathered, sent in one write
      // How the program's reads give the page its turn: at least every few
      // milliseconds, a read that has its bytes waits for a task of its own.
      this.cedi = (f) => setTimeout(f, 0);
      this.riposo = Date.now();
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
      else if (b === CR || b === LF) this.colonna = this.inizio = 0;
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

    // The program's output. Only its last part is kept for the next
    // announcement, which starts at the last clear anyway.
    uscita(byte) {
      this.scritto.push(Uint8Array.from(byte));
      this.lunghezzascritto += byte.length;
      while (this.lunghezzascritto - this.scritto[0].length >= TESTOMASSIMO) {
        this.lunghezzascritto -= this.scritto.shift().length;
      }
      this.mostra(byte);
    }

    // The program's text since the last call, as a screen reader should
    // hear it: from the last clear on, without escape sequences or blank
    // lines. '' when it wrote nothing.
    annuncio() {
      const tutto = new Uint8Array(this.lunghezzascritto);
      let dove = 0;
      for (const blocco of this.scritto) {
        tutto.set(blocco, dove);
        dove += blocco.length;
      }
      let testo = new TextDecoder().decode(tutto);
      this.scritto = [];
      this.lunghezzascritto = 0;
      const pulito = testo.lastIndexOf('\x1b[2J');
      if (pulito >= 0) testo = testo.slice(pulito);
      return testo
        .replace(/\x1b\[[0-9;?]*[@-~]/g, '')
        .split('\n')
        .map((r) => r.replace(/\s+/g, ' ').trim())
        .filter((r) => r !== '')
        .join('\n');
    }

    // The line being edited, as text; '' in key mode.
    rigacorrente() {
      return new TextDecoder().decode(Uint8Array.from(this.riga.flat()));
    }

    // The same line as its echo shows it, for a field that must not hold
    // what could act on a terminal or cannot be spoken: an arrow is ^[[A.
    rigavisibile() {
      return new TextDecoder().decode(Uint8Array.from(this.riga.flatMap(formaeco)));
    }

    // ---- what the keyboard sends ------------------------------------------

    modotasto(attivo) {
      // A line half typed becomes readable as it is, as the kernel does.
      if (attivo && !this.tasto && this.riga.length > 0) this.consegna(this.riga.flat());
      this.svuotariga();
      this.tasto = attivo;
      this.lavora();
    }

    // What the keyboard sends. The terminal takes what its buffer has room
    // for; the rest waits, in order, until the program reads. Ctrl-C and
    // Ctrl-\ act at once, whatever waits before them.
    // Text is kept as text, in slices encoded only when they are taken: a
    // large paste costs little until the program gets to it.
    tastiera(dati) {
      const testo = typeof dati === 'string';
      const b = testo ? dati : Uint8Array.from(dati);
      const subito = testo ? /[\x03\x1c]/.test(b) : b.includes(INTR) || b.includes(QUIT);
      if (this.incoda > 0 && subito) {
        this.coda = [];
        this.incoda = 0;
      }
      if (b.length === 0) return;
      if (!testo) this.coda.push(b);
      for (let i = 0; testo && i < b.length; ) {
        let fine = Math.min(b.length, i + FETTA);
        if (fine < b.length && /[\ud800-\udbff]/.test(b[fine - 1])) --fine; // not between a surrogate pair
        this.coda.push(b.slice(i, fine));
        i = fine;
      }
      this.incoda += b.length; // a count of units, not bytes: only whether any wait matters
      this.lavora();
    }

    // Takes bytes from the queue while the buffer has room, echoing them in
    // one write. In line mode a line full to 4095 bytes drops the rest of
    // what is typed on it, as Linux does, until a line end.
    lavora() {
      if (this.incoda === 0 || this.interrotto) return;
      this.eccoeco = [];
      try {
        while (this.incoda > 0 && !this.interrotto) {
          if (typeof this.coda[0] === 'string') {
            const testo = this.coda[0];
            this.coda[0] = codifica.encode(testo);
            this.incoda += this.coda[0].length - testo.length;
          }
          const blocco = this.coda[0];
          let i = 0;
          for (; i < blocco.length && !this.interrotto; ++i) {
            let c = blocco[i];
            if (c === CR) c = LF;
            if (!this.prendibile(c)) break;
            this.ricevi(c);
          }
          this.incoda -= i;
          if (i === blocco.length) this.coda.shift();
          else {
            this.coda[0] = blocco.subarray(i);
            if (!this.interrotto) break;
          }
        }
        if (this.interrotto) {
          this.coda = [];
          this.incoda = 0;
        }
      } finally {
        const eco = this.eccoeco;
        this.eccoeco = null;
        if (eco.length > 0) this.schermo(Uint8Array.from(eco));
      }
    }

    // Whether the buffer takes the byte now.
    prendibile(b) {
      if (b === INTR || b === QUIT) return true;
      if (this.tasto) return this.pendenti < CAPIENZA;
      // A full buffer holding whole lines waits for the program to read.
      return this.pendenti === 0 || this.pendenti + this.byteriga < CAPIENZA - 1;
    }

    svuotariga() {
      this.riga = [];
      this.byteriga = 0;
    }

    ricevi(b) {
      if (b === INTR || b === QUIT) {
        if (!this.tasto) this.mostra([0x5e, b ^ 0x40]);
        this.svuotariga();
        this.pronti = [];
        this.pendenti = 0;
        this.interrotto = true;
        this.sveglia();
        return;
      }
      if (this.tasto) this.consegna([b]);
      else this.modifica(b);
    }

    modifica(b) {
      // Past 4095 bytes only what ends or edits the line is taken.
      if (!SEMPRE.has(b) && this.pendenti + this.byteriga >= CAPIENZA - 1) return;
      if (b === LF) {
        this.mostra([LF]);
        this.consegna(this.riga.flat().concat([LF]));
        this.svuotariga();
      } else if (b === EOF) {
        this.consegna(this.riga.length > 0 ? this.riga.flat() : null);
        this.svuotariga();
      } else if (b === ERASE) {
        if (this.riga.length > 0) this.cancella();
      } else if (b === KILL) {
        while (this.riga.length > 0) this.cancella();
      } else if (b === REPRINT) {
        this.mostra([0x5e, REPRINT ^ 0x40, LF]);
        for (const c of this.riga) this.eco(c);
      } else if (b >= 0x80 && b < 0xc0 && this.riga.length > 0) {
        const ultimo = this.riga[this.riga.length - 1];
        ultimo.push(b); // one character, for Backspace
        ++this.byteriga;
        if (ultimo.length === 2 && ultimo[0] === 0xc2) this.eco(ultimo);
        else this.mostra([b]);
      } else {
        if (this.riga.length === 0) this.inizio = this.colonna;
        this.riga.push([b]);
        ++this.byteriga;
        this.eco([b]);
      }
    }

    eco(carattere) {
      this.mostra(formaeco(carattere));
    }

    // Erases the last character on the screen too: a control shown as ^X
    // takes two columns; a tab goes back to where it began, counted from
    // the tab before it or from the line's first column.
    cancella() {
      const ultimo = this.riga.pop();
      this.byteriga -= ultimo.length;
      if (ultimo[0] !== TAB) {
        for (let i = 0; i < larghezza(ultimo); ++i) this.mostra([BS, 0x20, BS]);
        return;
      }
      let colonne = 0;
      let dopotab = false;
      for (let i = this.riga.length - 1; i >= 0 && !dopotab; --i) {
        if (this.riga[i][0] === TAB) dopotab = true;
        else colonne += larghezza(this.riga[i]);
      }
      if (!dopotab) colonne += this.inizio;
      const indietro = Math.min(8 - (colonne & 7), this.colonna);
      this.mostra(new Array(indietro).fill(BS));
    }

    consegna(byte) {
      this.pronti.push(byte);
      if (byte !== null) this.pendenti += byte.length;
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
      this.pendenti -= presi.length;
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
    // (>= 0) pass first, 'interrotto' after Ctrl-C. A wait with no deadline
    // is the program waiting for the user: inattesa hears of it.
    leggi(quanti, millisecondi) {
      if (this.interrotto) return Promise.resolve('interrotto');
      if (this.pronti.length > 0) {
        const presi = this.prendi(quanti);
        // The room freed takes what waits in a task of its own, as a
        // terminal emulator writes in its own time: a read takes at most
        // a buffer's worth, and the program works through it in between.
        if (this.incoda > 0 && !this.rifornimento) {
          this.rifornimento = true;
          this.cedi(() => {
            this.rifornimento = false;
            this.lavora();
          });
        }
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

  if (typeof module !== 'undefined' && module.exports) module.exports = { Disciplina };
  else radice.Disciplina = Disciplina;
})(this);
