// SPDX-License-Identifier: MIT
// The page's fit of its terminal. At the browser's 100% and the user's own
// font size the terminal is 80 columns by 25 rows at the largest font that
// fits the window: its width, and its height under the heading (but at
// least a readable size); the whole screen in full screen. A window too
// short for the heading and a readable terminal together (a phone held
// sideways) lets the heading give way and puts the keys beside the
// terminal. The browser's zoom and the user's font settings are the
// reader's, as in a terminal window whose font they enlarge: the font is
// the one that fits the window as it would be at 100%, times the user's
// default font size over the usual 16 pixels, and never below the
// browser's minimum font size; where that no longer fits, the terminal
// has fewer columns, the program's lines wrap as in a narrow terminal, and
// what does not fit scrolls. The user's letter spacing and line height
// widen the cells, so that nothing is squeezed.
'use strict';

(function (radice) {
  const Misura = radice.Misura;

  // The zoom as the page last worked it out, and as kept for the next visit
  // (see Misura.ingrandimento).
  const zoom = {
    ultima: null,
    letto() {
      try {
        return JSON.parse(localStorage.getItem('controllodati.zoom'));
      } catch (e) {
        return null;
      }
    },
    scrivi(valore) {
      try {
        localStorage.setItem('controllodati.zoom', JSON.stringify(valore));
      } catch (e) {
        // a page where storage is refused starts at 100% at each visit
      }
    },
  };

  // parti: the page's elements; sonda: an element inside the terminal's
  // box, to read the spacing that the page's styles give text there.
  function adattatore(famiglia, parti, documento) {
    const { zona, contenitore, intestazione, tasti, comandi, sonda } = parti;
    const radicehtml = documento.documentElement;
    const finestra = documento.defaultView;
    const calcolate = Misura.misuratore(famiglia, documento);
    let terminale = null;
    let ridimensiona = null;
    let schermo = null;
    let esatte = true;
    let cella = null; // a cell's size as worked out for the grid last applied
    let minima = Misura.fontminima(famiglia, documento);

    // The user's letter spacing (CSS pixels) and line height (a factor of
    // the font's height) as they reach the terminal's text at this font.
    const spaziature = new Map();
    function spaziatura(misura) {
      if (spaziature.has(misura)) return spaziature.get(misura);
      sonda.style.fontSize = `${misura}px`;
      const stile = finestra.getComputedStyle(sonda);
      const lettere = parseFloat(stile.letterSpacing) || 0;
      const linea = parseFloat(stile.lineHeight);
      const alta = calcolate(misura, 1).alta;
      const dpr = finestra.devicePixelRatio || 1;
      const righe = Number.isFinite(linea) && linea > alta ? (linea * dpr + 0.99) / Math.ceil(alta * dpr) : 1;
      const s = { lettere, righe };
      spaziature.set(misura, s);
      return s;
    }

    const prova = (misura) => {
      const s = spaziatura(misura);
      const dpr = finestra.devicePixelRatio || 1;
      const o = terminale.options;
      if (o.fontSize !== misura) o.fontSize = misura;
      if (o.letterSpacing !== Math.round(s.lettere * dpr)) o.letterSpacing = Math.round(s.lettere * dpr);
      if (o.lineHeight !== s.righe) o.lineHeight = s.righe;
      return misura;
    };
    // The size of colonne x righe cells at a font: worked out, or, should
    // the terminal come out another size than worked out, tried on it.
    const calcolata = (misura, colonne, righe, dpr = finestra.devicePixelRatio) =>
      calcolate(misura, dpr, colonne, righe, spaziatura(misura));
    const misurata = (misura, colonne = 80, righe = 25) => {
      prova(misura);
      return {
        larghezza: (schermo.offsetWidth / terminale.cols) * colonne,
        altezza: (schermo.offsetHeight / terminale.rows) * righe,
      };
    };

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
        bordo,
        cornice: sotto + sopra,
      };
    }

    // The same space in the window as it would be at the browser's 100%:
    // the heading and the controls laid out at that width, off the page.
    function spazioa100(z, intero) {
      const ora = spazio(intero, false);
      // The page's own margins, but no scrollbar: at 100% the page fits.
      // Whole pixels: the window's sizes are, at 100% as now.
      const larghezza = Math.round(finestra.innerWidth * z) - (radicehtml.clientWidth - zona.clientWidth);
      const copia = documento.createElement('div');
      copia.setAttribute('aria-hidden', 'true');
      copia.style.cssText = `position:absolute;left:-100000px;top:0;visibility:hidden;width:${larghezza}px`;
      // The copies keep their ids, for the page's styles; they come after
      // the originals, which the page finds first, and go at once.
      const copie = [intestazione, tasti, comandi].map((e) => e.cloneNode(true));
      copia.append(...copie);
      documento.body.appendChild(copia);
      const [sopra, t, c] = copie.map((e) => e.offsetHeight);
      copia.remove();
      const cornice = t + c + (intero ? 0 : sopra);
      return {
        larghezza: larghezza - ora.bordo,
        altezza: Math.round(finestra.innerHeight * z) - cornice - ora.bordo - 16,
        intero,
        cornice,
      };
    }

    // The font, the grid and the layout for the page as it is now.
    function calcola(dimensioni) {
      const intero = documento.fullscreenElement === zona;
      const { zoom: z, dpr } = Misura.ingrandimento(finestra, zoom);
      const utente = parseFloat(finestra.getComputedStyle(radicehtml).fontSize) / 16 || 1;
      // (Only a change of the class lays the page out again.)
      if (radicehtml.classList.contains('corta')) radicehtml.classList.remove('corta');
      // The fit as at 100%, with its pixel ratio; the grid as it is now.
      const a80 = (m) => dimensioni(m, 80, 25, dpr);
      const partenza = terminale ? terminale.options.fontSize : 16;
      const posto = Math.abs(z - 1) < 0.01 ? spazio(intero, false) : spazioa100(z, intero);
      let misura = Misura.scegli(a80, { ...posto, partenza });
      // A window too short for the heading and a readable terminal, at 100%
      // and with the usual font size (the heading's text grows with the
      // user's): a short screen, not a large zoom or font.
      const abituale = { ...posto, altezza: posto.altezza + posto.cornice - posto.cornice / utente };
      const misuraabituale = Misura.scegli(a80, { ...abituale, partenza });
      if (!intero && a80(misuraabituale).altezza > abituale.altezza) {
        radicehtml.classList.add('corta');
        const corta = spazio(false, true);
        misura = Misura.scegli(a80, {
          ...corta,
          larghezza: corta.larghezza + finestra.innerWidth * (z - 1),
          altezza: corta.altezza + finestra.innerHeight * (z - 1),
          leggibile: 10,
          partenza: misura,
        });
      }
      misura = Math.max(misura * utente, Math.ceil(minima * 2) / 2);
      misura = Math.round(misura * 2) / 2;
      const ora = spazio(intero, radicehtml.classList.contains('corta'));
      const { colonne, righe } = Misura.griglia((c) => dimensioni(misura, c, 25).larghezza, ora.larghezza);
      return { misura, colonne, righe };
    }

    // A cell of the grid at a font, as worked out.
    function cellaa(misura, colonne, righe) {
      const d = calcolata(misura, colonne, righe);
      return { larga: d.larghezza / colonne, alta: d.altezza / righe };
    }

    function applica({ misura, colonne, righe }) {
      prova(misura);
      cella = cellaa(misura, colonne, righe);
      if (terminale.cols !== colonne || terminale.rows !== righe) ridimensiona(colonne, righe);
      // Fewer columns than 80: what does not fit scrolls, with a bar.
      const stretto = colonne < 80;
      if (terminale.options.scrollback !== (stretto ? 1000 : 0)) terminale.options.scrollback = stretto ? 1000 : 0;
      contenitore.classList.toggle('stretto', stretto);
    }

    return {
      // What to open the terminal with.
      iniziale() {
        const { misura, colonne, righe } = calcola(calcolata);
        cella = cellaa(misura, colonne, righe);
        const s = spaziatura(misura);
        const dpr = finestra.devicePixelRatio || 1;
        return {
          fontSize: misura,
          letterSpacing: Math.round(s.lettere * dpr),
          lineHeight: s.righe,
          cols: colonne,
          rows: righe,
          scrollback: colonne < 80 ? 1000 : 0,
        };
      },
      // The terminal that the fit works on from now on, and how its grid
      // changes.
      collega(t, cambiagriglia) {
        terminale = t;
        ridimensiona = cambiagriglia;
        schermo = t.element.querySelector('.xterm-screen');
        contenitore.classList.toggle('stretto', t.cols < 80);
      },
      // The browser's text settings or the user's styles changed.
      cambiato() {
        spaziature.clear();
        minima = Misura.fontminima(famiglia, documento);
      },
      // A cell's size in CSS pixels as worked out; null once the terminal
      // has come out another size than worked out.
      cella() {
        return esatte ? cella : null;
      },
      // Fits the terminal; true when it found the terminal another size than
      // worked out, and measures it from now on.
      adatta() {
        const dimensioni = esatte ? calcolata : misurata;
        const scelta = calcola(dimensioni);
        applica(scelta);
        if (!esatte) return false;
        // The one check: the terminal is the size worked out.
        const atteso = dimensioni(scelta.misura, scelta.colonne, scelta.righe);
        if (schermo.offsetWidth !== atteso.larghezza || schermo.offsetHeight !== atteso.altezza) {
          esatte = false;
          this.adatta();
          return true;
        }
        return false;
      },
    };
  }

  radice.Adattamento = { adattatore };
})(this);
