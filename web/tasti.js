// SPDX-License-Identifier: MIT
// What a key press sends by itself, as the bytes a terminal would send: the
// cursor and function keys as xterm's sequences, Ctrl with a key, Alt as an
// ESC before it; or nothing, for a key that belongs to the browser or that
// brings text, which arrives as input.
'use strict';

(function (radice) {
  const funzione = {
    F1: 'P',
    F2: 'Q',
    F3: 'R',
    F4: 'S',
  };
  const tilde = {
    Insert: 2,
    Delete: 3,
    PageUp: 5,
    PageDown: 6,
    F5: 15,
    F6: 17,
    F7: 18,
    F8: 19,
    F9: 20,
    F10: 21,
    F11: 23,
    F12: 24,
  };
  const cursore = {
    ArrowUp: 'A',
    ArrowDown: 'B',
    ArrowRight: 'C',
    ArrowLeft: 'D',
    Home: 'H',
    End: 'F',
  };
  // Ctrl with a key that is not a letter, as terminals send it.
  const controlli = {
    ' ': '\x00',
    '@': '\x00',
    '[': '\x1b',
    '\\': '\x1c',
    ']': '\x1d',
    '^': '\x1e',
    _: '\x1f',
    '?': '\x7f',
  };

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

  const esporta = { sequenza, uncarattere };
  if (typeof module !== 'undefined' && module.exports) module.exports = esporta;
  else radice.Tasti = esporta;
})(this);
