// SPDX-License-Identifier: MIT
// The page's buttons: the program's keys for a finger, the on-screen
// keyboard, full screen, and the memory panel, open or closed as at the
// last visit. A click on a key or on the panel's button leaves the focus,
// and so the keyboard, in the terminal.
'use strict';

(function (radice) {
  const valori = { i: 'i', c: 'c', e: 'e', invio: '\r', backspace: '\x7f' };

  const trattieneilfuoco = (pulsante) => {
    pulsante.addEventListener('pointerdown', (e) => e.preventDefault());
    pulsante.addEventListener('mousedown', (e) => e.preventDefault());
  };

  // entrata: what sends keys; terminale: the page's terminal; memoria: the
  // panel; aperta: what the panel is to show once opened.
  function collega(documento, { entrata, terminale, memoria, aperta = () => {} }) {
    const $ = (id) => documento.getElementById(id);
    const area = terminale.area;

    for (const pulsante of documento.querySelectorAll('#tasti button[data-tasto]')) {
      trattieneilfuoco(pulsante);
      pulsante.addEventListener('click', () => entrata.manda(valori[pulsante.dataset.tasto]));
    }
    $('tastiera').addEventListener('click', () => area.focus());

    const schermointero = $('schermointero');
    if (documento.fullscreenEnabled) {
      schermointero.hidden = false;
      schermointero.addEventListener('click', () => {
        if (documento.fullscreenElement) documento.exitFullscreen();
        else terminale.zona.requestFullscreen().catch(() => {});
      });
      documento.addEventListener('fullscreenchange', () => {
        schermointero.textContent = documento.fullscreenElement ? 'Esci dallo schermo intero' : 'Schermo intero';
        terminale.ridisegna();
        area.focus();
      });
    }

    // Opened by its button, it comes into view; opened by the page's address
    // ending in #memoria (a teacher's bookmark), the browser brings its
    // button into view, the panel under it. The keyboard stays with the
    // terminal.
    const pulsantememoria = $('memoria');
    const aprimemoria = (aperto, invista) => {
      memoria.pannello.hidden = !aperto;
      pulsantememoria.setAttribute('aria-pressed', String(aperto));
      try {
        localStorage.setItem('controllodati.memoria', aperto ? '1' : '0');
      } catch (e) {
        // A page opened where storage is refused only forgets the choice.
      }
      memoria.disegna();
      if (!aperto) return;
      aperta();
      if (invista) memoria.pannello.scrollIntoView({ block: 'nearest' });
    };
    trattieneilfuoco(pulsantememoria);
    pulsantememoria.addEventListener('click', () => aprimemoria(memoria.pannello.hidden, true));
    const finestra = documento.defaultView;
    const dalindirizzo = () => {
      if (finestra.location.hash === '#memoria') aprimemoria(true, false);
    };
    finestra.addEventListener('hashchange', dalindirizzo);
    let ricordato = false;
    try {
      ricordato = localStorage.getItem('controllodati.memoria') === '1';
    } catch (e) {
      // as above
    }
    if (finestra.location.hash === '#memoria') finestra.requestAnimationFrame(dalindirizzo);
    else if (ricordato) aprimemoria(true, false);
  }

  radice.Comandi = { collega };
})(this);
