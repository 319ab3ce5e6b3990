// SPDX-License-Identifier: MIT
// The terminal's font for the space it has, found without touching the
// terminal: the screen's size at a given font is worked out from the font's
// metrics as the emulator works it out (its cell from the width of a "W" and
// the font's height, rounded to device pixels), so that a window change
// sets the font once instead of trying sizes on the terminal itself; and
// the page's fit, which gives the terminal that font.
'use strict';

(function (radice) {
  const MINIMO = 6;

  // The largest half-pixel size, from MINIMO up, at which entra holds;
  // MINIMO when none does. stima: a size near the answer, to start from.
  function piugrande(stima, entra) {
    let misura = Math.max(MINIMO, Math.floor(stima * 2) / 2);
    while (misura > MINIMO && !entra(misura)) misura -= 0.5;
    while (entra(misura + 0.5)) misura += 0.5;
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

  // The screen's size in CSS pixels at a font size, for colonne x righe
  // cells of famiglia at the window's pixel ratio, by the emulator's rule.
  // Measured on a canvas of its own where the browser has one, as the
  // emulator does; otherwise on an element of its own in the page.
  function misuratore(famiglia, colonne, righe, documento) {
    let cella;
    try {
      const ctx = new OffscreenCanvas(1, 1).getContext('2d');
      const prova = ctx.measureText('W');
      if (!('fontBoundingBoxAscent' in prova)) throw new Error('metriche incomplete');
      cella = (misura) => {
        ctx.font = `${misura}px ${famiglia}`;
        const m = ctx.measureText('W');
        return { larga: m.width, alta: m.fontBoundingBoxAscent + m.fontBoundingBoxDescent };
      };
    } catch (e) {
      const campione = documento.createElement('span');
      campione.textContent = 'W'.repeat(32);
      campione.setAttribute('aria-hidden', 'true');
      campione.style.cssText = 'position:absolute;left:-100000px;top:0;white-space:pre;font-kerning:none';
      campione.style.fontFamily = famiglia;
      documento.body.appendChild(campione);
      cella = (misura) => {
        campione.style.fontSize = `${misura}px`;
        return { larga: campione.offsetWidth / 32, alta: campione.offsetHeight };
      };
    }
    // Each size measured once: a font's first use at a size can cost the
    // browser milliseconds.
    const viste = new Map();
    return (misura, dpr) => {
      const chiave = `${misura} ${dpr}`;
      if (!viste.has(chiave)) {
        const { larga, alta } = cella(misura);
        const cellaalta = Math.floor(Math.ceil(alta * dpr));
        viste.set(chiave, {
          larghezza: Math.round((larga * dpr * colonne) / dpr),
          altezza: Math.round((cellaalta * righe) / dpr),
        });
      }
      return viste.get(chiave);
    };
  }

  // The page's fit: 80 columns and 25 rows at the largest font that fits,
  // in half pixels: the window's width, and its height under the page's
  // heading (but at least a readable size when that leaves too little); the
  // whole screen in full screen. A window too short for the heading and a
  // readable terminal together lets the heading give way (the class corta
  // on the root) and puts the keys beside the terminal, down to a smaller
  // readable size. The font is worked out from its metrics and set once;
  // should the terminal come out another size than worked out, it is fitted
  // by trying sizes on the terminal itself. parti: the page's elements.
  function adattatore(famiglia, parti, documento) {
    const { zona, contenitore, intestazione, tasti, comandi } = parti;
    const radice = documento.documentElement;
    const finestra = documento.defaultView;
    const calcolate = misuratore(famiglia, 80, 25, documento);
    let terminale = null;
    let schermo = null;
    let esatte = true;
    const prova = (misura) => {
      if (terminale.options.fontSize !== misura) terminale.options.fontSize = misura;
      return misura;
    };
    const misurate = (misura) => {
      prova(misura);
      return { larghezza: schermo.offsetWidth, altezza: schermo.offsetHeight };
    };
    const calcolata = (misura) => calcolate(misura, finestra.devicePixelRatio || 1);
    // The space for the screen in the page as it is laid out now.
    function spazio(intero, corta) {
      const stile = finestra.getComputedStyle(contenitore);
      const bordo = parseFloat(stile.paddingLeft) + parseFloat(stile.paddingRight) + 8;
      const accanto = corta && tasti.offsetWidth > 0 ? tasti.offsetWidth + 8 : 0;
      const sotto = corta ? 0 : tasti.offsetHeight + comandi.offsetHeight;
      const sopra = intero || corta ? 0 : intestazione.offsetHeight;
      return {
        larghezza: zona.clientWidth - bordo - accanto,
        altezza: finestra.innerHeight - sotto - bordo - 16 - sopra,
        intero,
      };
    }
    // The font for the page as it is now, the heading given way if need be.
    function calcola(dimensioni) {
      const intero = documento.fullscreenElement === zona;
      radice.classList.remove('corta');
      const posto = { ...spazio(intero, false), partenza: terminale ? terminale.options.fontSize : 16 };
      const misura = scegli(dimensioni, posto);
      if (intero || dimensioni(misura).altezza <= posto.altezza) return misura;
      radice.classList.add('corta');
      return scegli(dimensioni, { ...spazio(false, true), leggibile: 10, partenza: misura });
    }
    return {
      // The font to open the terminal at.
      iniziale: () => calcola(calcolata),
      // The terminal that the fit works on from now on.
      collega(t) {
        terminale = t;
        schermo = t.element.querySelector('.xterm-screen');
      },
      adatta() {
        const dimensioni = esatte ? calcolata : misurate;
        const misura = prova(calcola(dimensioni));
        if (!esatte) return;
        // The one check: the terminal is the size worked out.
        const atteso = dimensioni(misura);
        if (schermo.offsetWidth !== atteso.larghezza || schermo.offsetHeight !== atteso.altezza) {
          esatte = false;
          this.adatta();
        }
      },
    };
  }

  const esporta = { misuratore, scegli, adattatore };
  if (typeof module !== 'undefined' && module.exports) module.exports = esporta;
  else radice.Misura = esporta;
})(this);
