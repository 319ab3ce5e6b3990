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
  const { sequenza, uncarattere } =
    typeof module !== 'undefined' && module.exports ? require('./tasti.js') : radice.Tasti;

  // From the field's text before to after: how many characters went from
  // the end of what they share, and what came after it.
  function differenza(prima, dopo) {
    const a = [...prima];
    const b = [...dopo];
    let comuni = 0;
    while (comuni < a.length && comuni < b.length && a[comuni] === b[comuni]) ++comuni;
    return { cancella: a.length - comuni, inserisci: b.slice(comuni).join('') };
  }

  // The same change on a line whose characters the field shows in forme
  // (each {vista, byte}: how its echo shows it, and its bytes), as a terminal
  // would have it typed: the characters from the first one changed to the
  // end go with Backspace, then comes the text typed, then the bytes of the
  // characters after the change, themselves, as they were (a control
  // character shown as ^A is 0x01 again, not a caret and a letter).
  function modifica(forme, dopo) {
    const b = [...dopo];
    const viste = forme.map((f) => [...f.vista]);
    let davanti = 0; // whole characters the change leaves at the start
    let inizio = 0; // and their code points
    while (davanti < forme.length && viste[davanti].every((c, i) => b[inizio + i] === c)) {
      inizio += viste[davanti].length;
      ++davanti;
    }
    let dietro = forme.length; // the first character of those left at the end
    let fine = b.length; // and where they start in the field
    while (
      dietro > davanti &&
      fine - viste[dietro - 1].length >= inizio &&
      viste[dietro - 1].every((c, i) => b[fine - viste[dietro - 1].length + i] === c)
    ) {
      fine -= viste[dietro - 1].length;
      --dietro;
    }
    // Typed at the end of the line: nothing after it to send again.
    if (dietro === forme.length) {
      return { cancella: forme.length - davanti, inserisci: b.slice(inizio).join(''), coda: [] };
    }
    return {
      cancella: forme.length - davanti,
      inserisci: b.slice(inizio, fine).join(''),
      coda: forme.slice(dietro).flatMap((f) => f.byte),
    };
  }

  // A line end inside text, in any form, is one Enter.
  const testoditastiera = (testo) => testo.replace(/\r\n|\r|\n/g, '\r');

  class Entrata {
    // area: the input field. invia(testo): the keys' text, or bytes.
    // forme(): the line being edited, each character as the field shows
    // it and its bytes (see modifica). selezione(): whether the terminal has
    // text selected. modotasto(): whether the program takes single keys now.
    constructor(area, { invia, forme, selezione, modotasto = () => false, mac = false }) {
      this.area = area;
      this.invia = invia;
      this.forme = forme;
      this.riga = () =>
        forme()
          .map((f) => f.vista)
          .join('');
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
      const { cancella, inserisci, coda } = modifica(this.forme(), ora);
      this.morto = false;
      // A composition already taken as a key, committed after all.
      const consumato = this.consumato;
      this.consumato = null;
      const giamandato = cancella === 0 && coda.length === 0 && (inserisci === this.datasto || inserisci === consumato);
      this.datasto = null;
      this.atteso = ora;
      if (giamandato) {
        this.allinea();
        return;
      }
      const testo = '\x7f'.repeat(cancella) + testoditastiera(inserisci);
      if (testo !== '') this.invia(testo);
      this.manda(coda.length > 0 ? Uint8Array.from(coda) : '');
    }

    manda(testo) {
      if (testo.length > 0) this.invia(testo);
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

  const esporta = { Entrata, differenza, modifica };
  if (typeof module !== 'undefined' && module.exports) module.exports = esporta;
  else Object.assign(radice, esporta);
})(this);
