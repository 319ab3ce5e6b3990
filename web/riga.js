// SPDX-License-Identifier: MIT
// The line being edited in the terminal's canonical mode, one character at
// a time (a UTF-8 character's bytes are one, for Backspace), and how its
// echo shows it: a control as ^X, a C1 control by its bytes as the program
// shows them, a tab by the columns it spans.
'use strict';

(function (radice) {
  const TAB = 0x09;
  const BS = 0x08;
  const REPRINT = 0x12;
  const LF = 0x0a;

  const controllo = (b) => b < 0x20 || b === 0x7f;
  // C1 controls, U+0080 to U+009F (c2 80 to c2 9f in UTF-8): some terminals
  // obey them, so they are echoed as their bytes, \xc2\x85.
  const c1 = (c) => c.length === 2 && c[0] === 0xc2 && c[1] < 0xa0;
  const esadecimale = (b) => `\\x${b.toString(16).padStart(2, '0')}`;
  const formac1 = (c) => Array.from(esadecimale(c[0]) + esadecimale(c[1]), (x) => x.charCodeAt(0));
  // What shows a typed character: ^X for a control other than Tab, its
  // bytes for a C1, else itself; nothing yet for a c2, which may start either.
  const formaeco = (c) =>
    controllo(c[0]) && c[0] !== TAB
      ? [0x5e, c[0] ^ 0x40]
      : c1(c)
        ? formac1(c)
        : c.length === 1 && c[0] === 0xc2
          ? []
          : c;
  // Columns of a typed character's echo: ^X for a control, 8 for a C1.
  const larghezza = (c) => (controllo(c[0]) && c[0] !== TAB ? 2 : c1(c) ? 8 : 1);

  class Riga {
    constructor() {
      this.caratteri = []; // one array of bytes per character
      this.byte = 0;
      this.inizio = 0; // the column where the first character went
    }

    get length() {
      return this.caratteri.length;
    }

    svuota() {
      this.caratteri = [];
      this.byte = 0;
    }

    // A typed byte, at the cursor's column: a continuation byte joins the
    // character before it. Returns what the echo shows.
    aggiungi(b, colonna) {
      ++this.byte;
      if (b >= 0x80 && b < 0xc0 && this.caratteri.length > 0) {
        const ultimo = this.caratteri[this.caratteri.length - 1];
        ultimo.push(b);
        return ultimo.length === 2 && ultimo[0] === 0xc2 ? formaeco(ultimo) : [b];
      }
      if (this.caratteri.length === 0) this.inizio = colonna;
      this.caratteri.push([b]);
      return formaeco([b]);
    }

    // Takes the last character away; returns what erases it on the screen,
    // where the cursor stands at colonna: a control shown as ^X takes two
    // columns; a tab goes back to where it began, counted from the tab
    // before it or from the line's first column.
    cancella(colonna) {
      const ultimo = this.caratteri.pop();
      this.byte -= ultimo.length;
      if (ultimo[0] !== TAB) {
        const fuori = [];
        for (let i = 0; i < larghezza(ultimo); ++i) fuori.push(BS, 0x20, BS);
        return fuori;
      }
      let colonne = 0;
      let dopotab = false;
      for (let i = this.caratteri.length - 1; i >= 0 && !dopotab; --i) {
        if (this.caratteri[i][0] === TAB) dopotab = true;
        else colonne += larghezza(this.caratteri[i]);
      }
      if (!dopotab) colonne += this.inizio;
      return new Array(Math.min(8 - (colonne & 7), colonna)).fill(BS);
    }

    // What Ctrl-R shows: ^R, then the line again on a line of its own.
    ristampa() {
      return [0x5e, REPRINT ^ 0x40, LF, ...this.caratteri.flatMap(formaeco)];
    }

    // Its bytes.
    tutta() {
      return this.caratteri.flat();
    }

    // As text.
    testo() {
      return new TextDecoder().decode(Uint8Array.from(this.tutta()));
    }

    // Each character as its echo shows it, as text, with its bytes.
    forme() {
      const decodifica = new TextDecoder();
      return this.caratteri.map((c) => ({ vista: decodifica.decode(Uint8Array.from(formaeco(c))), byte: c }));
    }

    // As its echo shows it, for a field that must not hold what could act
    // on a terminal or cannot be spoken: an arrow is ^[[A.
    visibile() {
      return this.forme()
        .map((f) => f.vista)
        .join('');
    }
  }

  if (typeof module !== 'undefined' && module.exports) module.exports = { Riga };
  else radice.Riga = Riga;
})(this);
