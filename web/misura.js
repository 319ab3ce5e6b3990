// SPDX-License-Identifier: MIT
// The terminal's font and grid for the space it has, found without touching
// the terminal: the screen's size at a given font is worked out from the
// font's metrics as the emulator works it out (its cell from the width of a
// "W" and the font's height, rounded to device pixels), so that a window
// change sets the font once instead of trying sizes on the terminal itself;
// and the page's fit, which gives the terminal that font and grid.
'use strict';

(function (radice) {
  const MINIMO = 6;
  const MASSIMO = 512; // far beyond any screen's
  const COLONNE = 80;
  const RIGHE = 25;
  const COLONNEMINIME = 10;
  const NESSUNA = { lettere: 0, righe: 1 }; // no spacing of the user's

  // The largest half-pixel size, from MINIMO up, at which entra holds;
  // MINIMO when none does. stima: a size near the answer, to start from.
  function piugrande(stima, entra) {
    let misura = Math.max(MINIMO, Math.floor(stima * 2) / 2);
    while (misura > MINIMO && !entra(misura)) misura -= 0.5;
    // (Bounded: a terminal with no size yet fits at any.)
    while (misura < MASSIMO && entra(misura + 0.5)) misura += 0.5;
    return misura;
  }

  // The font for a screen whose size at each font is dimensioni(misura) =
  // {larghezza, altezza}, in a space of larghezza x altezza: the largest at
  // which it fits; if that is below leggibile, the largest that fits the
  // width up to leggibile, and the page scrolls (not in full screen). The
  // search starts from the size at partenza (the font in use), scaled.
  function scegli(dimensioni, spazio) {
    const { larghezza, altezza, leggibile = 14, intero = false, partenza = 16 } = spazio;
    const campione = dimensioni(partenza);
    const stimalarga = (partenza * larghezza) / campione.larghezza;
    const stimaalta = Math.min(stimalarga, (partenza * altezza) / campione.altezza);
    const inlarghezza = (m) => dimensioni(m).larghezza <= larghezza;
    const intutto = (m) => inlarghezza(m) && dimensioni(m).altezza <= altezza;
    const alta = piugrande(stimaalta, intutto);
    if (intero || alta >= leggibile) return alta;
    return Math.max(alta, Math.min(piugrande(stimalarga, inlarghezza), leggibile));
  }

  // How many columns of larghezzacolonne(colonne) fit in larghezza: 80 when
  // they do, fewer down to COLONNEMINIME, as a terminal window with a larger
  // font has. 25 rows in any case: what does not fit scrolls, as there.
  function griglia(larghezzacolonne, larghezza) {
    let colonne = COLONNE;
    while (colonne > COLONNEMINIME && larghezzacolonne(colonne) > larghezza) --colonne;
    return { colonne, righe: RIGHE };
  }

  // The browser's zoom, which a page is not told, and the pixel ratio the
  // window would have at 100%. Chromium and WebKit keep the window's outer
  // size in the screen's own pixels, so that its ratio to the inner size is
  // the zoom (Chromium's pixel ratio has the zoom in it, WebKit's not); a
  // zoom out changes nothing. Firefox keeps both sizes in CSS pixels and
  // shows the zoom only in its pixel ratio, together with the screen's own
  // scale: there a change of the ratio while the window keeps its size in
  // the screen's pixels is a zoom, any other (another screen, another
  // window) leaves the zoom as it was; a new page starts at 100%, or at the
  // zoom last seen at the same ratio (Firefox keeps a site's zoom). stato:
  // the last observation, and the zoom kept for the next visit.
  function ingrandimento(finestra, stato) {
    const dpr = finestra.devicePixelRatio || 1;
    // To hundredths: the window's sizes are whole pixels, and the ratios
    // worked out from them a little off.
    const centesimi = (x) => Math.round(x * 100) / 100;
    if ('mozInnerScreenX' in finestra) {
      const larga = finestra.innerWidth * dpr;
      const prima = stato.ultima;
      let zoom = 1;
      if (prima === null) {
        const tenuto = stato.letto();
        if (tenuto && Math.abs(tenuto.dpr - dpr) < 0.01) zoom = tenuto.zoom;
      } else if (Math.abs(prima.dpr - dpr) < 0.001 || Math.abs(prima.larga - larga) > 2 * dpr) {
        zoom = prima.zoom;
      } else {
        zoom = (prima.zoom * dpr) / prima.dpr;
      }
      stato.ultima = { dpr, larga, zoom };
      stato.scrivi({ dpr, zoom });
      return { zoom: centesimi(zoom), dpr: centesimi(dpr / zoom) };
    }
    const fuori = finestra.outerWidth;
    const dentro = finestra.innerWidth;
    const rapporto = fuori > 0 && dentro > 0 ? fuori / dentro : 1;
    if (rapporto < 1.08 || rapporto > 10) return { zoom: 1, dpr };
    return { zoom: centesimi(rapporto), dpr: centesimi(dpr / rapporto > 0.95 ? dpr / rapporto : dpr) };
  }

  // A row of quante W in famiglia, off the page, unspaced: to measure.
  function campione(famiglia, documento, quante) {
    const c = documento.createElement('span');
    c.setAttribute('aria-hidden', 'true');
    c.style.cssText = 'position:absolute;left:-100000px;top:0;white-space:pre;font-kerning:none;letter-spacing:0';
    c.style.fontFamily = famiglia;
    c.textContent = 'W'.repeat(quante);
    documento.body.appendChild(c);
    return c;
  }

  // The smallest font the browser draws (its minimum font size, in CSS
  // pixels), which applies to the page's text but not to a canvas: a row of
  // W at 2 pixels against the same at 100.
  function fontminima(famiglia, documento) {
    // Both rows at once: one layout.
    const campioni = [100, 2].map((misura) => {
      const c = campione(famiglia, documento, 10);
      c.style.fontSize = `${misura}px`;
      return c;
    });
    const [grande, piccola] = campioni.map((c) => c.offsetWidth);
    for (const c of campioni) c.remove();
    return grande > 0 ? Math.max(2, (100 * piccola) / grande) : 0;
  }

  // The screen's size in CSS pixels at a font size, for colonne x righe
  // cells of famiglia at the window's pixel ratio, by the emulator's rule,
  // with the user's spacing (lettere in CSS pixels, righe a factor).
  // Measured on a canvas of its own where the browser has one, as the
  // emulator does; otherwise on an element of its own in the page.
  function misuratore(famiglia, documento) {
    let cella;
    try {
      // (Asked of the prototype: a first measure in the default font costs.)
      if (!('fontBoundingBoxAscent' in TextMetrics.prototype)) throw new Error('metriche incomplete');
      const ctx = new OffscreenCanvas(1, 1).getContext('2d');
      cella = (misura) => {
        ctx.font = `${misura}px ${famiglia}`;
        const m = ctx.measureText('W');
        return { larga: m.width, alta: m.fontBoundingBoxAscent + m.fontBoundingBoxDescent };
      };
    } catch (e) {
      const riga = campione(famiglia, documento, 32);
      cella = (misura) => {
        riga.style.fontSize = `${misura}px`;
        return { larga: riga.offsetWidth / 32, alta: riga.offsetHeight };
      };
    }
    // Each size measured once: a font's first use at a size can cost the
    // browser milliseconds.
    const viste = new Map();
    return (misura, dpr, colonne = COLONNE, righe = RIGHE, spaziatura = NESSUNA) => {
      if (!(dpr > 0)) dpr = 1;
      if (!viste.has(misura)) viste.set(misura, cella(misura));
      const { larga, alta } = viste.get(misura);
      const cellalarga = larga * dpr + Math.round(spaziatura.lettere * dpr);
      const cellaalta = Math.floor(Math.ceil(alta * dpr) * spaziatura.righe);
      return {
        larghezza: Math.round((cellalarga * colonne) / dpr),
        altezza: Math.round((cellaalta * righe) / dpr),
        alta,
      };
    };
  }

  const esporta = { misuratore, scegli, griglia, ingrandimento, fontminima };
  if (typeof module !== 'undefined' && module.exports) module.exports = esporta;
  else radice.Misura = esporta;
})(this);
