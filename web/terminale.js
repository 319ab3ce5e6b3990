// SPDX-License-Identifier: MIT
// The page's terminal: the emulator, which only draws (its own keyboard
// handling never sees an event, and nothing listens to its data), opened at
// the font that fits and fitted again at every change of the window or of
// full screen; its writer, which holds the program's reads back while it
// has much to draw; and, with an on-screen keyboard, the row being typed
// kept in view.
'use strict';

(function (radice) {
  const famiglia = '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace';

  class Terminale {
    constructor(documento) {
      const $ = (id) => documento.getElementById(id);
      this.zona = $('zona');
      this.contenitore = $('terminale');
      const parti = {
        zona: this.zona,
        contenitore: this.contenitore,
        intestazione: documento.querySelector('header'),
        tasti: $('tasti'),
        comandi: $('comandi'),
      };
      this.adatto = Misura.adattatore(famiglia, parti, documento);
      // The terminal opens at its font: its first screen is drawn once, and
      // the first frame's fit only checks it.
      this.emulatore = new Terminal({
        cols: 80,
        rows: 25,
        fontFamily: famiglia,
        fontSize: this.adatto.iniziale(),
        scrollback: 0,
        cursorBlink: false,
      });
      this.emulatore.open(this.contenitore);
      this.adatto.collega(this.emulatore);
      this.area = this.emulatore.textarea;
      // No description: a reader speaks a changed description of the focused
      // field, and the screens come from the live region alone.
      this.area.setAttribute('aria-label', 'Tastiera del programma');
      // On-screen keyboards: no corrections, capitals or suggestions, and an
      // Enter key.
      for (const [nome, valore] of [['autocorrect', 'off'], ['autocapitalize', 'off'],
        ['autocomplete', 'off'], ['spellcheck', 'false'], ['enterkeyhint', 'enter']]) {
        this.area.setAttribute(nome, valore);
      }

      this.daadattare = false;
      const ridisegna = () => this.ridisegna();
      documento.defaultView.addEventListener('resize', ridisegna);
      new ResizeObserver(ridisegna).observe(this.zona);
      this.seguicursore(documento.defaultView);

      this.inscrittura = 0; // bytes written that the emulator has not drawn yet
      this.indisegno = []; // reads waiting for it
    }

    // The fit at the next frame, once however many changes come before it.
    ridisegna() {
      if (this.daadattare) return;
      this.daadattare = true;
      requestAnimationFrame(() => {
        this.daadattare = false;
        this.adatto.adatta();
      });
    }

    // Everything shown is drawn at the next frame: what follows a key is
    // parsed at once, not a task later (the emulator's rule for input).
    scrivi(byte) {
      this.emulatore.input('', true);
      this.inscrittura += byte.length;
      this.emulatore.write(byte, () => {
        this.inscrittura -= byte.length;
        if (this.inscrittura > 1 << 19) return;
        const pronti = this.indisegno;
        this.indisegno = [];
        for (const f of pronti) f();
      });
    }

    // Resolves once at most a megabyte waits to be drawn: a program working
    // through a large paste reads no more meanwhile.
    pronto() {
      if (this.inscrittura <= 1 << 20) return Promise.resolve();
      return new Promise((fatto) => this.indisegno.push(fatto));
    }

    // An on-screen keyboard that covers part of the window leaves the page
    // where it was: the page scrolls so that the row being typed (where the
    // emulator keeps its input field) stays in what can be seen.
    seguicursore(finestra) {
      const vista = finestra.visualViewport;
      if (!vista) return;
      const segui = () => {
        if (finestra.document.activeElement !== this.area || vista.height >= finestra.innerHeight - 1) return;
        const riga = this.area.getBoundingClientRect();
        const margine = riga.height;
        const sotto = riga.bottom + margine - (vista.offsetTop + vista.height);
        const sopra = vista.offsetTop - (riga.top - margine);
        if (sotto > 0) finestra.scrollBy(0, sotto);
        else if (sopra > 0) finestra.scrollBy(0, -sopra);
      };
      vista.addEventListener('resize', segui);
      this.emulatore.onCursorMove(segui);
    }
  }

  radice.Terminale = Terminale;
})(this);
