// SPDX-License-Identifier: MIT
// The font fit's choice, for screens whose size grows with the font in
// whole pixels as the emulator's does: the largest half-pixel size that
// fits, whichever size the search starts from.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { scegli } = require('../misura.js');

// 80 x 25 cells of a font 0.6 wide and 1.17 high, rounded up as device
// pixels are.
const dimensioni = (m) => ({ larghezza: Math.round(m * 0.6 * 80), altezza: Math.ceil(m * 1.17) * 25 });

// By trying every half pixel from the top down: the reference.
function provando(spazio) {
  const { larghezza, altezza, leggibile = 14, intero = false } = spazio;
  const entra = (m, alta) => dimensioni(m).larghezza <= larghezza && (!alta || dimensioni(m).altezza <= altezza);
  const piugrande = (alta) => {
    for (let m = 200; m > 6; m -= 0.5) if (entra(m, alta)) return m;
    return 6;
  };
  const alta = piugrande(true);
  return intero || alta >= leggibile ? alta : Math.max(alta, Math.min(piugrande(false), leggibile));
}

test('la misura più grande che entra, da ogni partenza', () => {
  const spazi = [
    { larghezza: 1469, altezza: 900 },
    { larghezza: 939, altezza: 600 },
    { larghezza: 700, altezza: 300 }, // short: the width's font, up to 14
    { larghezza: 700, altezza: 300, leggibile: 10 },
    { larghezza: 700, altezza: 300, intero: true },
    { larghezza: 1900, altezza: 250 },
    { larghezza: 300, altezza: 800 },
    { larghezza: 100, altezza: 50 }, // nothing fits: the smallest
    { larghezza: 288, altezza: 200 }, // exactly 6 px wide
  ];
  for (const spazio of spazi) {
    for (const partenza of [6, 16, 15.5, 100]) {
      assert.strictEqual(scegli(dimensioni, { ...spazio, partenza }), provando(spazio), JSON.stringify({ spazio, partenza }));
    }
  }
});
