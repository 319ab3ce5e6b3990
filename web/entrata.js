// SPDX-License-Identifier: MIT
// Every way of typing into the page, as the bytes a terminal would send.
// The terminal's input field holds exactly the line being edited: a key
// that a terminal sends as a sequence is sent from its keydown; text, from
// whatever source (keys, on-screen keyboards, dictation, IME, dead keys),
// is whatever the field gained since we last set it; a paste is the
// clipboard's text. Each path ends in invia once, so nothing arrives twice.
// The field holds the line again whenever it gets the focus back (the
// emulator empties it on blur); after a dead key the text decides, not the
// next keydown; in key mode a character being composed is a key at once.
'use strict';

(function (radice) {
  const funzione = {
    F1: 'P', F2: 'Q', F3: 'R', F4: 'S',
  };
  const tilde = {
    Insert: 2, Delete: 3, PageUp: 5, PageDown: 6, F5: 15, F6: 17, F7: 18, F8: 19,
    F9: 20, F10: 21, F11: 23, F12: 24,
  };
  const cursore = {
    ArrowUp: 'A', ArrowDown: 'B', ArrowRight: 'C', ArrowLeft: 'D', Home: 'H', End: 'F',
  };
  // Ctrl with a key that is not a letter, as terminals send it.
  const controlli = { ' ': '\x00', '@': '\x00', '[': '\x1b', '\\': '\x1c', ']': '\x1d',
    '^': '\x1e', _: '\x1f', '?': '\x7f' };

  const uncarattere = (k) => typeof k === 'string' && k.length > 0 && [...k].length === 1;

  // What a keydown sends by itself, or null when the key belongs to the
  // browser or brings text that arrives as input: Tab moves the focus,
  // Ctrl-V and Shift-Insert paste, Ctrl-C with a selection copies, Cmd
  // shortcuts, keys being composed or that only start a character.
  function sequenza(e, { mac = false, selezione = false } = {}) {
    const k = e.key;
    if (e.isComposing || e.keyCode === 229 || e.metaKey || typeof k !== 'string') return null;
    if (k === 'Tab') return null;
    const altgr =
      (e.getModifierState && e.getModifierState('AltGraph')) ||
      (e.ctrlKey && e.altKey && uncarattere(k) && !/^[a-zA-Z]$/.test(k));
    if (altgr) return uncarattere(k) ? k : null;
    const alt = e.altKey && !mac ? '\x1b' : '';
    const mod = 1 + (e.shiftKey ? 1 : 0) + (e.altKey ? 2 : 0) + (e.ctrlKey ? 4 : 0);
    if (k in cursore) return mod === 1 ? `\x1b[${cursore[k]}` : `\x1b[1;${mod}${cursore[k]}`;
    if (k in funzione) return mod === 1 ? `\x1bO${funzione[k]}` : `\x1b[1;${mod}${funzione[k]}`;
    if (k === 'Insert' && (e.shiftKey || e.ctrlKey)) return null; // paste, copy
    if (k in tilde) return mod === 1 ? `\x1b[${tilde[k]}~` : `\x1b[${tilde[k]};${mod}~`;
    if (k === 'Enter') return `${alt}\r`;
    if (k === 'Backspace') return alt + (e.ctrlKey ? '\x08' : '\x7f');
    if (k === 'Escape') return `${alt}\x1b`;
    if (!uncarattere(k)) return null; // Shift, Dead, Process, Unidentified...
    if (e.ctrlKey) {
      // Letters by their place too, for keyboards that type other scripts.
      const lettera = /^[a-zA-Z]$/.test(k) ? k : /^Key[A-Z]$/.test(e.code || '') ? e.code[3] : null;
      if (lettera === null) return k in controlli ? alt + controlli[k] : null;
      const l = lettera.toLowerCase();
      if (l === 'v' || (l === 'c' && (selezione || e.shiftKey))) return null;
      return alt + String.fromCharCode(l.charCodeAt(0) & 0x1f);
    }
    if (alt) return alt + k;
    return k; // a character, typed straight: not through the field
  }

  // From the field's text before to after: how many characters went from
  // the end of what they share, and what came after it.
  function differenza(prima, dopo) {
    const a = [...prima];
    const b = [...dopo];
    let comuni = 0;
    while (comuni < a.length && comuni < b.length && a[comuni] === b[comuni]) ++comuni;
    return { cancella: a.length - comuni, inserisci: b.slice(comuni).join('') };
  }

  // A line end inside text, in any form, is one Enter.
  const testoditastiera = (testo) => testo.replace(/\r\n|\r|\n/g, '\r');

  class Entrata {
    // area: the input field. invia(testo): the keys' text. riga(): the line
    // being edited, as the field should hold it. selezione(): whether the
    // terminal has text selected.
    // modotasto(): whether the program takes single keys now.
    constructor(area, { invia, riga, selezione, modotasto = () => false, mac = false }) {
      this.area = area;
      this.invia = invia;
      this.riga = riga;
      this.selezione = selezione;
      this.modotasto = modotasto;
      this.mac = mac;
      this.componendo = false;
      this.atteso = area.value;
      this.datasto = null; // what the last keydown sent
      this.morto = false; // a dead key was pressed: the text that follows decides
      this.consumato = null; // a composition taken as a key, whose commit is not sent again
    }

    // Listens before the terminal emulator's own handlers, which never see
    // the keyboard: the emulator only draws.
    ascolta(contenitore) {
      const su = (tipo, f) =>
        contenitore.addEventListener(
          tipo,
          (e) => {
            e.stopPropagation();
            f(e);
          },
          true,
        );
      su('keydown', (e) => this.tasto(e));
      su('keypress', () => {});
      su('keyup', () => {
        this.datasto = null;
      });
      su('compositionstart', () => {
        this.componendo = true;
        this.consumato = null;
      });
      su('compositionupdate', () => {});
      su('compositionend', () => {
        this.componendo = false;
        if (this.consumato !== null) this.allinea(true);
        else this.raccogli();
      });
      su('beforeinput', () => {});
      su('input', (e) => {
        if (this.componendo || e.isComposing) this.componi();
        else this.raccogli();
      });
      // Not stopped: the emulator's own focus handling still runs, first.
      contenitore.addEventListener('focusin', () => {
        if (!this.componendo) this.allinea(true);
      });
      su('paste', (e) => {
        e.preventDefault();
        const testo = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
        this.manda(testoditastiera(testo));
      });
      // The emulator puts the selection into the field for the context
      // menu's Copy; the line stays before it, so typing goes on.
      contenitore.addEventListener('contextmenu', () => {
        if (!this.selezione()) return;
        const selezionato = this.area.value;
        this.area.value = this.atteso + selezionato;
        this.area.setSelectionRange(this.atteso.length, this.area.value.length);
      });
    }

    tasto(e) {
      this.datasto = null;
      if (e.keyCode !== 229 && e.key !== 'Process' && e.key !== 'Unidentified') this.consumato = null;
      if (this.componendo) return;
      if (this.area.value !== this.atteso) this.allinea(true);
      if (e.key === 'Dead') {
        this.morto = true;
        return;
      }
      // After a dead key a character's keydown may name the plain letter
      // while the field gets the accented one: the field's text is sent.
      if (this.morto && uncarattere(e.key) && !e.ctrlKey && !e.metaKey) return;
      this.morto = false;
      const s = sequenza(e, { mac: this.mac, selezione: this.selezione() });
      if (s === null) return;
      e.preventDefault();
      this.datasto = s;
      this.manda(s);
    }

    // Text being composed: in line mode it waits for its commit; in key
    // mode (not after a dead key, whose accent waits for its letter) it is
    // a key at once, and the composition is ended so that nothing of it
    // reaches the next screen.
    componi() {
      if (this.morto || this.consumato !== null || !this.modotasto()) return;
      const { inserisci } = differenza(this.atteso, this.area.value);
      if (inserisci === '') return;
      this.consumato = inserisci;
      this.componendo = false;
      this.manda(testoditastiera(inserisci));
      // Leaving the field and coming back ends a composition everywhere.
      this.area.blur();
      this.area.focus();
      this.allinea(true);
    }

    // What the field gained or lost since we set it, as keys. A browser
    // that puts a cancelled key's character in the field anyway does not
    // send it twice.
    raccogli() {
      const ora = this.area.value;
      if (ora === this.atteso) return;
      const { cancella, inserisci } = differenza(this.atteso, ora);
      this.morto = false;
      // A composition already taken as a key, committed after all.
      const consumato = this.consumato;
      this.consumato = null;
      const giamandato = cancella === 0 && (inserisci === this.datasto || inserisci === consumato);
      this.datasto = null;
      this.atteso = ora;
      if (giamandato) this.allinea();
      else this.manda('\x7f'.repeat(cancella) + testoditastiera(inserisci));
    }

    manda(testo) {
      if (testo !== '') this.invia(testo);
      this.allinea();
    }

    // The field holds the line being edited, its caret at the end; not
    // while text is being composed, which would end the composition.
    allinea(sempre = false) {
      if (this.componendo) return;
      const r = this.riga();
      if (sempre || this.area.value !== r) {
        this.area.value = r;
        this.area.setSelectionRange(this.area.value.length, this.area.value.length);
      }
      this.atteso = this.area.value;
    }
  }

  const esporta = { Entrata, sequenza, differenza };
  if (typeof module !== 'undefined' && module.exports) module.exports = esporta;
  else Object.assign(radice, esporta);
})(this);
