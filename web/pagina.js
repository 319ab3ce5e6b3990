// SPDX-License-Identifier: MIT
// The page: the terminal emulator, the line discipline and one run of the
// program at a time; when a run ends, the page says so and can start another.
'use strict';

(function () {
  const stato = document.getElementById('stato');
  const ricomincia = document.getElementById('ricomincia');
  const terminale = new Terminal({
    cols: 80,
    rows: 25,
    screenReaderMode: true,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16,
    scrollback: 0,
    cursorBlink: false,
  });
  terminale.open(document.getElementById('terminale'));
  const codifica = new TextEncoder();
  let disciplina = null;
  let inesecuzione = false;

  terminale.onData((dati) => {
    if (inesecuzione) disciplina.tastiera(codifica.encode(dati));
    else if (dati === '\r') avvia();
  });

  function finito(codice) {
    inesecuzione = false;
    stato.textContent =
      codice === 130
        ? 'Programma interrotto con Ctrl-C. Premi Invio o «Ricomincia» per avviarlo di nuovo.'
        : 'Programma terminato. Premi Invio o «Ricomincia» per avviarlo di nuovo.';
    ricomincia.hidden = false;
    terminale.focus();
  }

  function avvia() {
    ricomincia.hidden = true;
    stato.textContent = 'Programma in esecuzione.';
    terminale.reset();
    disciplina = new Disciplina((byte) => terminale.write(byte));
    inesecuzione = true;
    const corrente = disciplina;
    avviacontrollodati({
      noInitialRun: true,
      pagina: {
        scrivi: (byte) => corrente.uscita(byte),
        leggi: (quanti, millisecondi) => corrente.leggi(quanti, millisecondi),
        modotasto: (attivo) => corrente.modotasto(attivo),
      },
    })
      .then((programma) => programma.ccall('main', 'number', [], [], { async: true }))
      .then(
        (codice) => finito(codice),
        (fine) => finito(fine && typeof fine.status === 'number' ? fine.status : 1),
      );
    terminale.focus();
  }

  ricomincia.addEventListener('click', avvia);
  avvia();
})();
