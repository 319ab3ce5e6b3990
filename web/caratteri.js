// SPDX-License-Identifier: MIT
// The program's rule for showing bytes, as the page needs it: which bytes
// make one character, and what a character looks like in the memory panel.
'use strict';

(function (radice) {
  // Length of the UTF-8 character that a lead byte starts, 0 for a byte
  // that starts none.
  const lunghezzasequenza = (b) =>
    b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;

  // Whether c may stand at posizione (1 to 3) after the lead byte: no
  // overlong forms, surrogates or values above U+10FFFF.
  function continuazione(lead, posizione, c) {
    let minimo = 0x80;
    let massimo = 0xbf;
    if (posizione === 1) {
      if (lead === 0xe0) minimo = 0xa0;
      if (lead === 0xed) massimo = 0x9f;
      if (lead === 0xf0) minimo = 0x90;
      if (lead === 0xf4) massimo = 0x8f;
    }
    return c >= minimo && c <= massimo;
  }

  // The bytes in groups as the program shows them: a well-formed UTF-8
  // character whole, any other byte alone, and a C1 control (c2 80 to c2 9f)
  // by its bytes, since it would act on some terminals.
  function caratteri(byte) {
    const gruppi = [];
    for (let i = 0; i < byte.length;) {
      const b = byte[i];
      let n = lunghezzasequenza(b);
      if (i + n > byte.length || (b === 0xc2 && i + 1 < byte.length && byte[i + 1] <= 0x9f)) n = 0;
      for (let k = 1; k < n; ++k) if (!continuazione(b, k, byte[i + k])) n = 0;
      if (n < 2) n = 1;
      gruppi.push(byte.subarray(i, i + n));
      i += n;
    }
    return gruppi;
  }

  // What a group looks like above its cells: the character, or a name for
  // what cannot be shown as it is.
  function etichetta(gruppo) {
    const b = gruppo[0];
    if (gruppo.length === 1 && b === 0x20) return '␣';
    if (gruppo.length === 1 && (b < 0x20 || b === 0x7f)) return `^${String.fromCharCode(b ^ 0x40)}`;
    if (gruppo.length === 1 && b >= 0x80) return '?';
    const c = new TextDecoder().decode(gruppo);
    return /[\u0080-\u009f]/.test(c) ? '?' : c;
  }

  const esporta = { caratteri, etichetta };
  if (typeof module !== 'undefined' && module.exports) module.exports = esporta;
  else radice.Caratteri = esporta;
})(this);
