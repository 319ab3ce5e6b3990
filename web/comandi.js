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

  // entrata: what sends keys; terminale: the page's terminal; memoria: the panel.
  function collega(documento, { entrata, terminale, memoria }) {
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

    const pulsantememoria = $('memoria');
    const aprimemoria = (aperta) => {
      memoria.pannello.hidden = !aperta;
      pulsantememoria.setAttribute('aria-pressed', String(aperta));
      try {
        localStorage.setItem('controllodati.memoria', aperta ? '1' : '0');
      } catch (e) {
        // A page opened where storage is refused only forgets the choice.
      }
      memoria.disegna();
    };
    trattieneilfuoco(pulsantememoria);
    pulsantememoria.addEventListener('click', () => aprimemoria(memoria.pannello.hidden));
    try {
      if (localStorage.getItem('controllodati.memoria') === '1') aprimemoria(true);
    } catch (e) {
      // as above
    }
  }

  radice.Comandi = { collega };
})(this);
