// SPDX-License-Identifier: MIT
// The font fit's choice, for screens whose size grows with the font in
// whole pixels as the emulator's does: the largest half-pixel size that
// fits, whichever size the search starts from; the browser's zoom as each
// engine shows it to a page; the columns when they do not all fit.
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
      assert.strictEqual(
        scegli(dimensioni, { ...spazio, partenza }),
        provando(spazio),
        JSON.stringify({ spazio, partenza }),
      );
    }
  }
});

// The browser's zoom as each engine shows it to a page.
test('lo zoom del browser come lo vede la pagina', () => {
  const { ingrandimento } = require('../misura.js');
  const finestra = (dpr, dentro, fuori, gecko = false) => ({
    devicePixelRatio: dpr,
    innerWidth: dentro,
    outerWidth: fuori,
    ...(gecko ? { mozInnerScreenX: 0 } : {}),
  });
  const nuovo = (tenuto = null) => ({
    ultima: null,
    tenuto,
    letto() {
      return this.tenuto;
    },
    scrivi(v) {
      this.tenuto = v;
    },
  });
  // Chromium: the pixel ratio has the zoom in it, on a screen of scale 1.25.
  assert.deepStrictEqual(ingrandimento(finestra(2.5, 640, 1280), nuovo()), { zoom: 2, dpr: 1.25 });
  // WebKit: the pixel ratio has not.
  assert.deepStrictEqual(ingrandimento(finestra(1, 640, 1280), nuovo()), { zoom: 2, dpr: 1 });
  // A zoom out, or a viewport wider than its window (device emulation): 100%.
  assert.deepStrictEqual(ingrandimento(finestra(1, 1280, 800), nuovo()), { zoom: 1, dpr: 1 });
  assert.deepStrictEqual(ingrandimento(finestra(0.9, 1422, 1280), nuovo()), { zoom: 1, dpr: 0.9 });
  // Firefox: a change of ratio with the window the same on the screen is a
  // zoom; with the window another size on the screen, another screen.
  const f = nuovo();
  assert.deepStrictEqual(ingrandimento(finestra(1.25, 1024, 1024, true), f), { zoom: 1, dpr: 1.25 });
  assert.deepStrictEqual(ingrandimento(finestra(2.5, 512, 512, true), f), { zoom: 2, dpr: 1.25 });
  assert.deepStrictEqual(ingrandimento(finestra(5, 512, 512, true), f), { zoom: 2, dpr: 2.5 });
  // A new page: the zoom kept at the same ratio, else 100%.
  assert.deepStrictEqual(ingrandimento(finestra(5, 512, 512, true), nuovo(f.tenuto)), { zoom: 2, dpr: 2.5 });
  assert.deepStrictEqual(ingrandimento(finestra(3, 512, 512, true), nuovo(f.tenuto)), { zoom: 1, dpr: 3 });
});

test('meno colonne quando non ci stanno', () => {
  const { griglia } = require('../misura.js');
  const larghe = (cella) => (colonne) => colonne * cella;
  assert.deepStrictEqual(griglia(larghe(10), 800), { colonne: 80, righe: 25 });
  assert.deepStrictEqual(griglia(larghe(10), 799), { colonne: 79, righe: 25 });
  assert.deepStrictEqual(griglia(larghe(10), 275), { colonne: 27, righe: 25 });
  assert.deepStrictEqual(griglia(larghe(10), 50), { colonne: 10, righe: 25 });
});
