// SPDX-License-Identifier: MIT
// The page's terminal: the emulator, which only draws (its own keyboard
// handling never sees an event, and nothing listens to its data), opened at
// the font and grid that fit (adattamento.js) and fitted again at every
// change of the window, the zoom, full screen or the user's text settings;
// its writer, which holds the program's reads back while it has much to
// draw; the row being typed kept in view; and the input field's caret in
// the cursor's cell, where a screen magnifier looks for it.
'use strict';

(function (radice) {
  const famiglia = '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace';
  const PULIZIA = Uint8Array.from([0x1b, 0x5b, 0x48, 0x1b, 0x5b, 0x32, 0x4a, 0x1b, 0x5b, 0x33, 0x4a]); // home, clear, scrollback
  const RICORDATI = 1 << 16;

  class Terminale {
    constructor(documento) {
      const $ = (id) => documento.getElementById(id);
      this.zona = $('zona');
      this.contenitore = $('terminale');
      const parti = {
        zona: this.zona,
        sonda: null,
        contenitore: this.contenitore,
        intestazione: documento.querySelector('header'),
        tasti: $('tasti'),
        comandi: $('comandi'),
      };
      // Samples of text inside the terminal's box, where the user's styles
      // reach it: one to read their spacing at a font, one that changes size
      // when that spacing or the browser's minimum font size changes.
      const campione = () => {
        const c = documento.createElement('span');
        c.className = 'campione-testo';
        c.setAttribute('aria-hidden', 'true');
        c.textContent = 'WW';
        this.contenitore.appendChild(c);
        return c;
      };
      parti.sonda = campione();
      const spia = campione();
      this.adatto = Adattamento.adattatore(famiglia, parti, documento);
      // The terminal opens at its font and grid: its first screen is drawn
      // once, and the first frame's fit only checks it.
      this.emulatore = new Terminal({ fontFamily: famiglia, cursorBlink: false, ...this.adatto.iniziale() });
      this.emulatore.open(this.contenitore);
      this.adatto.collega(this.emulatore, (colonne, righe) => this.ridimensiona(colonne, righe));
      this.area = this.emulatore.textarea;
      this.area.style.fontFamily = famiglia;
      // One line that scrolls, never wrapped (Firefox wraps a field unless told).
      this.area.setAttribute('wrap', 'off');
      this.emulatore.onRender(() => this.caret());
      // No description: a reader speaks a changed description of the focused
      // field, and the screens come from the live region alone.
      this.area.setAttribute('aria-label', 'Tastiera del programma');
      // On-screen keyboards: no corrections, capitals or suggestions, and an
      // Enter key.
      for (const [nome, valore] of [
        ['autocorrect', 'off'],
        ['autocapitalize', 'off'],
        ['autocomplete', 'off'],
        ['spellcheck', 'false'],
        ['enterkeyhint', 'enter'],
      ]) {
        this.area.setAttribute(nome, valore);
      }

      this.daadattare = false;
      const ridisegna = () => this.ridisegna();
      documento.defaultView.addEventListener('resize', ridisegna);
      new ResizeObserver(ridisegna).observe(this.zona);
      new ResizeObserver(ridisegna).observe(parti.intestazione);
      // Styles added by the user (a bookmarklet for text spacing) or a new
      // minimum font size: the sample's size changes.
      let primavolta = true;
      new ResizeObserver(() => {
        if (primavolta) {
          primavolta = false;
          return;
        }
        this.adatto.cambiato();
        this.ridisegna();
      }).observe(spia);
      this.seguicursore(documento.defaultView);

      this.inscrittura = 0; // bytes written that the emulator has not drawn yet
      this.indisegno = []; // reads waiting for it
      // What the terminal has shown since the program's last clear, to draw
      // it again at another width.
      this.schermata = [];
      this.lunghezza = 0;
    }

    // The grid changes: the screen is drawn again from what it showed, at
    // the new width, as the emulator's own reflow would lose the cursor's
    // line when it narrows and widens again.
    ridimensiona(colonne, righe) {
      const t = this.emulatore;
      const larga = colonne !== t.cols;
      t.resize(colonne, righe);
      if (!larga || this.lunghezza === 0) return;
      const tutto = new Uint8Array(PULIZIA.length + this.lunghezza);
      tutto.set(PULIZIA);
      let dove = PULIZIA.length;
      for (const b of this.schermata) {
        tutto.set(b, dove);
        dove += b.length;
      }
      t.write(tutto);
    }

    // Keeps what is written, from the program's last clear on; no more than
    // a few screens' worth, which the clear of each screen leaves anyway.
    ricorda(byte) {
      for (let i = byte.length - 4; i >= 0; --i) {
        if (byte[i] === 0x1b && byte[i + 1] === 0x5b && byte[i + 2] === 0x32 && byte[i + 3] === 0x4a) {
          this.schermata = [];
          this.lunghezza = 0;
          byte = byte.subarray(i + 4);
          break;
        }
      }
      this.schermata.push(Uint8Array.from(byte));
      this.lunghezza += byte.length;
      while (this.lunghezza > RICORDATI && this.schermata.length > 1) this.lunghezza -= this.schermata.shift().length;
    }

    // The fit at the next frame, once however many changes come before it.
    ridisegna() {
      if (this.daadattare) return;
      this.daadattare = true;
      requestAnimationFrame(() => {
        this.daadattare = false;
        // (Measured from now on: the caret goes where the cells really are.)
        if (this.adatto.adatta()) this.caret();
      });
    }

    // The input field holds the line being typed (for screen readers), in
    // the terminal's font, its end at the cursor's cell: the caret that the
    // accessibility API reports, and that a magnifier follows, falls there.
    caret() {
      const t = this.emulatore;
      const o = t.options;
      const a = this.area.style;
      // At the cursor's cell, as the emulator puts it when the cursor moves,
      // and from the first screen on.
      const b = t.buffer.active;
      const riga = b.baseY + b.cursorY - b.viewportY;
      const cella = riga >= 0 && riga < t.rows ? this.cella() : null;
      if (cella) {
        const { larga, alta } = cella;
        a.left = `${Math.min(b.cursorX, t.cols - 1) * larga}px`;
        a.top = `${riga * alta}px`;
        a.width = `${larga}px`;
        a.height = `${alta}px`;
        a.lineHeight = `${alta}px`;
      }
      const misura = `${o.fontSize}px`;
      if (a.fontSize !== misura) a.fontSize = misura;
      const spazio = `${o.letterSpacing / (window.devicePixelRatio || 1)}px`;
      if (a.letterSpacing !== spazio) a.letterSpacing = spazio;
      // The field is one cell wide: scrolled to its end, its last character
      // stands in the cursor's cell (an empty field has nowhere to scroll).
      if (this.area.value !== '') this.area.scrollLeft = this.area.scrollWidth;
    }

    // A cell's size in CSS pixels: as the fit worked it out, once the
    // terminal is known to come out that size; else measured, which lays
    // the page out.
    cella() {
      const t = this.emulatore;
      const calcolata = this.adatto.cella();
      if (calcolata) return calcolata;
      const schermo = t.element.querySelector('.xterm-screen');
      return schermo ? { larga: schermo.offsetWidth / t.cols, alta: schermo.offsetHeight / t.rows } : null;
    }

    // Everything shown is drawn at the next frame: what follows a key is
    // parsed at once, not a task later (the emulator's rule for input).
    scrivi(byte) {
      this.ricorda(byte);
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

    // The row being typed (where the emulator keeps its input field) stays
    // in what can be seen: with an on-screen keyboard over part of the
    // window, and with a terminal taller than the window (a large zoom or
    // font), the page scrolls to it as the cursor moves.
    seguicursore(finestra) {
      const segui = () => {
        if (finestra.document.activeElement !== this.area) return;
        const vista = finestra.visualViewport;
        const alto = vista ? vista.offsetTop : 0;
        const visibile = vista ? vista.height : finestra.innerHeight;
        const riga = this.area.getBoundingClientRect();
        const margine = riga.height;
        const sotto = riga.bottom + margine - (alto + visibile);
        const sopra = alto - (riga.top - margine);
        if (sotto > 0) finestra.scrollBy(0, sotto);
        else if (sopra > 0) finestra.scrollBy(0, -sopra);
      };
      // At once when the visible part changes (an on-screen keyboard
      // opens); for the cursor, once a frame: a program's output moves it
      // many times a frame, and each look at the field's place lays the
      // page out.
      let previsto = false;
      const poi = () => {
        if (previsto) return;
        previsto = true;
        finestra.requestAnimationFrame(() => {
          previsto = false;
          segui();
        });
      };
      if (finestra.visualViewport) finestra.visualViewport.addEventListener('resize', segui);
      this.emulatore.onCursorMove(poi);
      this.emulatore.onRender(poi);
    }
  }

  radice.Terminale = Terminale;
})(this);
